#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QQmlEngine>
#include <QString>
#include <QVariant>

#include "LoopbackHttpServer.h"

#include <functional>
#include <memory>

namespace ApiTestSupport {

// One request as a loopback server received it.
struct RecordedRequest {
    QByteArray method;
    QString path;
    QString query; // as on the wire, percent-encoded, in the order sent
    QByteArray contentType;
    QByteArray authorization;
    QByteArray body;
};

// The loopback test server, seen as a backend: it records every request and answers with a
// canned reply (200 and a small JSON object unless a path has a reply of its own).
class RecordingServer : public QObject
{
public:
    RecordingServer();
    quint16 port() const { return m_server.port(); }
    QString baseUrl() const;
    void setReply(const QString &path, int status, const QByteArray &body,
                  const QByteArray &contentType = "application/json");
    // Answers by request, for replies that depend on the query (body with status 200).
    void setHandler(std::function<QByteArray(const RecordedRequest &)> handler) { m_handler = std::move(handler); }
    QList<RecordedRequest> requests;

private:
    struct Reply {
        int status;
        QByteArray body;
        QByteArray contentType;
    };
    LoopbackHttpServer m_server;
    QHash<QString, Reply> m_replies;
    std::function<QByteArray(const RecordedRequest &)> m_handler;
};

// A QML object with the script API layer imported as `Api` (and `Request`), a stand-in
// debug console and helpers that record the outcome of one promise. Expressions are
// evaluated in the object's context, so they can name `Api`, `root`, `Tools`, `Network`.
class ScriptHarness
{
public:
    // qml: a document of the caller's instead of the API harness (it must declare id root).
    explicit ScriptHarness(const QByteArray &qml = QByteArray());
    ~ScriptHarness();
    bool isValid() const { return m_root != nullptr; }
    QString errors() const { return m_errors; }

    QVariant eval(const QString &expression);
    // Evaluates an expression that yields a promise and waits until it settles.
    bool await(const QString &expression, int timeoutMs = 10000);
    bool rejected();
    QVariant outcome();          // the settled value converted to a variant (maps, lists)
    QString outcomeJson();       // JSON text of the settled value
    QStringList debugBlocks();

    QQmlEngine &engine() { return m_engine; }

private:
    QQmlEngine m_engine;
    QObject *m_root = nullptr;
    QString m_errors;
};

// The backend stand-in as a child process on a free loopback port.
class BackendProcess
{
public:
    // extraArguments go after --port and --data (e.g. {"--stocked-goods", "3000"}).
    explicit BackendProcess(const QString &dataFile, const QStringList &extraArguments = {});
    ~BackendProcess();
    bool start(QString *error);
    void stop();
    QString baseUrl() const { return m_baseUrl; }

private:
    QString m_dataFile;
    QStringList m_extraArguments;
    QProcess m_process;
    QString m_baseUrl;
};

} // namespace ApiTestSupport
