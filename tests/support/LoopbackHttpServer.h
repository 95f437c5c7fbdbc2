#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QPointer>
#include <QTcpSocket>
#include <QString>
#include <QUrlQuery>

#include <functional>

// A real HTTP/1.1 server on 127.0.0.1 (free port) for tests and benchmarks. It records every
// request it receives and answers by route; built-in routes:
//   /echo                 200, JSON {method, path, query, headers (lower-case names), body}
//   /delay?ms=N           200 "late" after N ms
//   /hang                 never answers
//   /flaky?fail=K&key=X   503 "busy" for the first K requests with that key, then 200 "ok"
//   /status?code=N&body=B status N with body B
//   /malformed            200 application/json with a broken JSON text
//   /empty                200 with an empty body; /nocontent 204
//   /drop                 closes the connection without an answer
//   /head                 200 with just Content-Type text/html and Content-Length 1234 (no body
//                         follows a HEAD)
//   /nolength             200 "abcdef" without Content-Length, closed after the body
//   /file                 the resource set by setResource, with ETag and "bytes=N-" ranges
//                         (If-Range honoured); ?cut=N sends N body bytes then closes;
//                         ?norange=1 ignores Range
// A route's answer with `hold` set waits until releaseHeld(), for tests of what a client does
// while its request is in flight.
class LoopbackHttpServer : public QAbstractHttpServer
{
public:
    struct Received
    {
        QString method;
        QString path;
        QUrlQuery query;
        QString rawQuery; // as on the wire: percent-encoded, in the order sent
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        QByteArray header(const QByteArray &name) const; // case-insensitive, empty when absent
        bool hasHeader(const QByteArray &name) const;
    };
    struct Response
    {
        int status = 200;
        QList<QPair<QByteArray, QByteArray>> headers; // Content-Length is added when missing
        QByteArray body;
        int delayMs = 0;
        bool noAnswer = false;   // keep the connection open and never answer
        bool drop = false;       // close the connection without an answer
        qint64 cutAfter = -1;    // send only this many body bytes, then close
        bool noLength = false;   // no Content-Length: the body ends when the connection closes
        bool hold = false;       // keep the answer until releaseHeld()
    };
    using Handler = std::function<Response(const Received &)>;

    explicit LoopbackHttpServer(QObject *parent = nullptr);

    quint16 port() const { return m_port; }
    QString url(const QString &pathAndQuery) const;

    // Replaces the answer of a path; a null handler brings back the built-in one.
    void route(const QString &path, Handler handler);
    // Answers every path without a route of its own (instead of 404).
    void setFallback(Handler handler) { m_fallback = std::move(handler); }
    void setResource(const QByteArray &data, const QByteArray &eTag);
    // Sends the answers kept back by Response::hold, oldest first, for one path or (empty
    // path) all; returns how many were sent.
    int releaseHeld(const QString &path = QString());
    int heldCount(const QString &path = QString()) const;

    QList<Received> received() const;
    QList<Received> received(const QString &path) const;
    void clearReceived();

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    Response fileResponse(const Received &request) const;
    static void write(QTcpSocket *socket, const QString &method, const Response &response);

    quint16 m_port = 0;
    QHash<QString, Handler> m_builtin;
    QHash<QString, Handler> m_routes;
    Handler m_fallback;
    QHash<QString, int> m_flakyCounts;
    QByteArray m_resource;
    QByteArray m_eTag;
    mutable QMutex m_mutex;
    QList<Received> m_received;
    struct Held
    {
        QPointer<QTcpSocket> socket;
        QString method;
        Response response;
        QString path;
    };
    QList<Held> m_held;
};
