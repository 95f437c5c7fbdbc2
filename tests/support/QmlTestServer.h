#pragma once

#include "LoopbackHttpServer.h"

#include <QHash>
#include <QJSValue>
#include <QObject>
#include <QString>
#include <QVariantList>

// The loopback test server for Qt Quick tests (registered as KelmorTest.TestServer by the
// QML test harness): canned replies by path, replies that wait until released, and the
// requests as received.
class QmlTestServer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString baseUrl READ baseUrl CONSTANT)

public:
    explicit QmlTestServer(QObject *parent = nullptr);

    QString baseUrl() const;

    // The answer of a path, from now on; body as UTF-8 text.
    Q_INVOKABLE void setReply(const QString &path, int status, const QString &body,
                              const QString &contentType = QStringLiteral("application/json"));
    // A PNG picture of the given size in one colour at the path.
    Q_INVOKABLE void setImage(const QString &path, int width, int height, const QString &color = QStringLiteral("#3366cc"));
    // The answer of a path computed by handler(request) for each request, request as in
    // requests(); it returns {status, body, hold} (missing: 200, "{}", false), a body that is
    // not a text going out as JSON. Runs on the GUI thread. A non-function removes it.
    Q_INVOKABLE void setHandler(const QString &path, const QJSValue &handler);
    // While on, the path's answers wait until releaseHeld().
    Q_INVOKABLE void setHold(const QString &path, bool hold);
    // All held answers, or those of one path.
    Q_INVOKABLE int releaseHeld(const QString &path = QString());
    Q_INVOKABLE int heldCount(const QString &path = QString()) const;
    // Each request as {method, path, rawQuery, query: {key: value}, keys: [keys in order],
    // body (text), form: {field: value} (decoded, for form bodies)}.
    Q_INVOKABLE QVariantList requests(const QString &path = QString()) const;
    Q_INVOKABLE int requestCount(const QString &path = QString()) const;
    Q_INVOKABLE void clearRequests();

private:
    struct Reply {
        int status = 200;
        QByteArray body;
        QByteArray contentType;
        bool hold = false;
    };
    void install(const QString &path);
    QVariantMap describe(const LoopbackHttpServer::Received &r) const;

    LoopbackHttpServer m_server;
    QHash<QString, Reply> m_replies;
    QHash<QString, QJSValue> m_handlers;
};
