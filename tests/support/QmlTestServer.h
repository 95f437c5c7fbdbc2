#pragma once

#include "LoopbackHttpServer.h"

#include <QHash>
#include <QJSValue>
#include <QObject>
#include <QSet>
#include <QVariant>

// The loopback test server as a QML element for Qt Quick tests (import KelmorTest;
// TestServer {}): canned or scripted replies per path, replies held back until released,
// and the requests received. Paths are given below the base URL ("/sku/inventorys").
class QmlTestServer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString baseUrl READ baseUrl CONSTANT)
    Q_PROPERTY(int port READ port CONSTANT)
public:
    explicit QmlTestServer(QObject *parent = nullptr);

    // Registers the KelmorTest types (TestServer, MessageLog); once per process is enough.
    static void registerType();

    QString baseUrl() const;
    int port() const { return m_server.port(); }

    // body: a text is sent as it is, anything else as JSON.
    Q_INVOKABLE void setReply(const QString &path, int status, const QJSValue &body);
    // handler(request) returns {status, body, hold} (missing members: 200, "{}", false);
    // called on the GUI thread for every request to the path.
    Q_INVOKABLE void setHandler(const QString &path, const QJSValue &handler);
    // Keep the answers to a path back until release(path).
    Q_INVOKABLE void hold(const QString &path);
    Q_INVOKABLE int release(const QString &path = QString());
    Q_INVOKABLE int heldCount(const QString &path = QString()) const;
    // Requests received for a path (all paths when empty), oldest first: {method, path,
    // query (decoded object), rawQuery, body, form (decoded form fields), contentType}.
    Q_INVOKABLE QVariantList requests(const QString &path = QString()) const;
    Q_INVOKABLE void clear(); // forgets requests, replies, handlers and holds

private:
    struct Canned {
        int status = 200;
        QByteArray body;
    };
    LoopbackHttpServer::Response answer(const LoopbackHttpServer::Received &in);
    static QByteArray bodyOf(const QJSValue &value);
    QString fullPath(const QString &path) const;

    LoopbackHttpServer m_server;
    QHash<QString, Canned> m_replies;
    QHash<QString, QJSValue> m_handlers;
    QSet<QString> m_holds;
};
