/*
 * Answers HTTP requests with scripted behaviour, including delays, broken transfers and silence.
 * Each request is recorded first, then matched by path to a handler, which only fills in a
 * Response; handleRequest() reads its flags and decides whether to write now, later or not at all,
 * and write() produces the bytes on the socket. Answers put on hold wait in a list until
 * releaseHeld() sends them. The mutex guards the list of received requests and nothing else, so
 * routes, held answers and the resource have no locking of their own.
 */
#include "LoopbackHttpServer.h"

#include <QHttpServerRequest>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <utility>

namespace {

QString methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get: return QStringLiteral("GET");
    case QHttpServerRequest::Method::Put: return QStringLiteral("PUT");
    case QHttpServerRequest::Method::Delete: return QStringLiteral("DELETE");
    case QHttpServerRequest::Method::Post: return QStringLiteral("POST");
    case QHttpServerRequest::Method::Head: return QStringLiteral("HEAD");
    case QHttpServerRequest::Method::Options: return QStringLiteral("OPTIONS");
    case QHttpServerRequest::Method::Patch: return QStringLiteral("PATCH");
    default: return QStringLiteral("OTHER");
    }
}

// Codes not listed still get a word, so the status line keeps its usual three parts.
QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 416: return "Range Not Satisfiable";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

} // namespace

QByteArray LoopbackHttpServer::Received::header(const QByteArray &name) const
{
    // With repeated headers the first one wins.
    for (const auto &pair : headers) {
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
            return pair.second;
    }
    return QByteArray();
}

bool LoopbackHttpServer::Received::hasHeader(const QByteArray &name) const
{
    for (const auto &pair : headers) {
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

LoopbackHttpServer::LoopbackHttpServer(QObject *parent) : QAbstractHttpServer(parent)
{
    using R = Response;
    // This local name hides the member route(). Built-ins go into their own table, so removing a
    // test's override uncovers them again.
    auto route = [this](const QString &path, Handler handler) { m_builtin.insert(path, std::move(handler)); };
    route(QStringLiteral("/echo"), [](const Received &in) {
        QJsonObject headers;
        // A later header with the same name overwrites the earlier one in the JSON, unlike
        // Received::header(), which returns the first.
        for (const auto &pair : in.headers)
            headers.insert(QString::fromUtf8(pair.first.toLower()), QString::fromUtf8(pair.second));
        QJsonObject query;
        for (const auto &item : in.query.queryItems(QUrl::FullyDecoded))
            query.insert(item.first, item.second);
        const QJsonObject echo{{QStringLiteral("method"), in.method},
                               {QStringLiteral("path"), in.path},
                               {QStringLiteral("query"), query},
                               {QStringLiteral("headers"), headers},
                               {QStringLiteral("body"), QString::fromUtf8(in.body)}};
        R out;
        out.headers = {{"Content-Type", "application/json"}};
        out.body = QJsonDocument(echo).toJson(QJsonDocument::Compact);
        return out;
    });
    route(QStringLiteral("/delay"), [](const Received &in) {
        R out;
        out.body = "late";
        // A missing or unreadable number becomes 0, which means an immediate answer.
        out.delayMs = in.query.queryItemValue(QStringLiteral("ms")).toInt();
        return out;
    });
    route(QStringLiteral("/hang"), [](const Received &) {
        R out;
        out.noAnswer = true;
        return out;
    });
    route(QStringLiteral("/flaky"), [this](const Received &in) {
        const int fail = in.query.queryItemValue(QStringLiteral("fail")).toInt();
        // A new key starts at 0 and is counted for the life of the server. With fail=2 the counts
        // 0 and 1 give 503 and the third request gets 200, so tests sharing a server need
        // different keys.
        int &count = m_flakyCounts[in.query.queryItemValue(QStringLiteral("key"))];
        R out;
        if (count++ < fail) {
            out.status = 503;
            out.body = "busy";
        } else {
            out.body = "ok";
        }
        return out;
    });
    route(QStringLiteral("/status"), [](const Received &in) {
        R out;
        out.status = in.query.queryItemValue(QStringLiteral("code")).toInt();
        out.headers = {{"Content-Type", "text/plain;charset=utf-8"}};
        out.body = in.query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded).toUtf8();
        return out;
    });
    route(QStringLiteral("/malformed"), [](const Received &) {
        R out;
        out.headers = {{"Content-Type", "application/json"}};
        out.body = "{\"Data\": [1, 2";
        return out;
    });
    route(QStringLiteral("/empty"), [](const Received &) { return R(); });
    route(QStringLiteral("/nocontent"), [](const Received &) {
        R out;
        out.status = 204;
        return out;
    });
    route(QStringLiteral("/drop"), [](const Received &) {
        R out;
        out.drop = true;
        return out;
    });
    route(QStringLiteral("/head"), [](const Received &) {
        R out;
        // The length of the body a GET would get; a HEAD answer carries none, and a client
        // that waits for those bytes hangs.
        out.headers = {{"Content-Type", "text/html"}, {"Content-Length", "1234"}};
        return out;
    });
    route(QStringLiteral("/nolength"), [](const Received &) {
        R out;
        out.body = "abcdef";
        out.noLength = true;
        return out;
    });
    route(QStringLiteral("/file"), [this](const Received &in) { return fileResponse(in); });

    // Listening starts after the built-in routes are in place. No port is passed, so the system
    // picks a free one.
    m_port = listen(QHostAddress::LocalHost);
}

QString LoopbackHttpServer::url(const QString &pathAndQuery) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(pathAndQuery);
}

void LoopbackHttpServer::route(const QString &path, Handler handler)
{
    if (handler)
        m_routes.insert(path, std::move(handler));
    else
        m_routes.remove(path);
}

void LoopbackHttpServer::setResource(const QByteArray &data, const QByteArray &eTag)
{
    m_resource = data;
    m_eTag = eTag;
}

QList<LoopbackHttpServer::Received> LoopbackHttpServer::received() const
{
    QMutexLocker locker(&m_mutex);
    return m_received;
}

QList<LoopbackHttpServer::Received> LoopbackHttpServer::received(const QString &path) const
{
    QList<Received> matching;
    // received() takes the lock itself and returns a copy. Locking here as well would deadlock, as
    // the mutex is not recursive.
    for (const Received &in : received()) {
        if (in.path == path)
            matching << in;
    }
    return matching;
}

void LoopbackHttpServer::clearReceived()
{
    QMutexLocker locker(&m_mutex);
    m_received.clear();
}

LoopbackHttpServer::Response LoopbackHttpServer::fileResponse(const Received &in) const
{
    Response out;
    out.headers = {{"Content-Type", "application/octet-stream"}, {"ETag", m_eTag}};
    qint64 from = 0;
    const QByteArray range = in.header("Range");
    // An If-Range value that differs from the current ETag means the client's partial copy is
    // stale, so it gets the whole resource with status 200.
    const bool honour = in.query.queryItemValue(QStringLiteral("norange")) != QLatin1String("1")
        && (!in.hasHeader("If-Range") || in.header("If-Range") == m_eTag);
    if (honour && range.startsWith("bytes=") && range.endsWith('-')) {
        // Only open-ended ranges are handled: "bytes=100-" has 10 characters, so the 3 after the
        // prefix are taken, giving 100. A form such as "bytes=0-99" falls through to the full
        // body.
        from = range.mid(6, range.size() - 7).toLongLong();
        if (from >= m_resource.size() && !m_resource.isEmpty()) {
            out.status = 416;
            return out;
        }
        out.status = 206;
        // The last position is inclusive: 1000 bytes read from 100 give "bytes 100-999/1000".
        out.headers << qMakePair(QByteArray("Content-Range"),
                                 QStringLiteral("bytes %1-%2/%3").arg(from).arg(m_resource.size() - 1).arg(m_resource.size()).toUtf8());
    }
    out.body = m_resource.mid(from);
    const QString cut = in.query.queryItemValue(QStringLiteral("cut"));
    // Counts bytes of this answer, after the range offset has been applied, not positions in the
    // resource.
    if (!cut.isEmpty())
        out.cutAfter = cut.toLongLong();
    return out;
}

bool LoopbackHttpServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    Received in;
    in.method = methodName(request.method());
    in.path = request.url().path();
    in.query = request.query();
    in.rawQuery = request.url().query(QUrl::FullyEncoded);
    in.headers = request.headers();
    in.body = request.body();
    {
        // The lock is released before the handler runs, so a handler may call received() and will
        // find its own request there.
        QMutexLocker locker(&m_mutex);
        m_received << in;
    }
    // A test's route beats a built-in one, and the fallback comes last. The handler is a copy, so
    // it can replace its own route while running.
    Handler handler = m_routes.value(in.path, m_builtin.value(in.path, m_fallback));
    Response out;
    if (!handler) {
        out.status = 404;
        out.body = "no such route";
    } else {
        out = handler(in);
    }
    // The order of these checks sets the precedence: silence, drop, hold, delay. A held answer
    // therefore ignores delayMs and goes out as soon as it is released.
    if (out.noAnswer)
        return true;
    if (out.drop) {
        socket->abort();
        return true;
    }
    if (out.hold) {
        // The client may disconnect while the answer is held; the QPointer then turns null instead
        // of dangling.
        m_held.append(Held{ QPointer<QTcpSocket>(socket), in.method, out, in.path });
        return true;
    }
    if (out.delayMs > 0) {
        QPointer<QTcpSocket> guarded(socket);
        const QString method = in.method;
        // With the socket as context object, the timer call is cancelled if the socket is
        // destroyed first.
        QTimer::singleShot(out.delayMs, socket, [guarded, method, out] {
            if (guarded)
                write(guarded, method, out);
        });
        return true;
    }
    write(socket, in.method, out);
    return true;
}

int LoopbackHttpServer::releaseHeld(const QString &path)
{
    QList<Held> held;
    // Matching entries are taken out before anything is written, and the others keep their order.
    for (auto it = m_held.begin(); it != m_held.end();) {
        if (path.isEmpty() || it->path == path) {
            held << *it;
            it = m_held.erase(it);
        } else {
            ++it;
        }
    }
    int sent = 0;
    for (const Held &h : held) {
        // Answers whose socket is gone are discarded without being counted, so the result can be
        // lower than heldCount() was just before.
        if (h.socket) {
            write(h.socket, h.method, h.response);
            ++sent;
        }
    }
    return sent;
}

int LoopbackHttpServer::heldCount(const QString &path) const
{
    int count = 0;
    for (const Held &h : m_held)
        count += (path.isEmpty() || h.path == path) ? 1 : 0;
    return count;
}

void LoopbackHttpServer::missingHandler(const QHttpServerRequest &, QTcpSocket *socket)
{
    socket->abort();
}

void LoopbackHttpServer::write(QTcpSocket *socket, const QString &method, const Response &response)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reason(response.status) + "\r\n";
    bool hasLength = false;
    for (const auto &pair : response.headers) {
        head += pair.first + ": " + pair.second + "\r\n";
        // Names are compared without case so that a length given by the route, such as the 1234 of
        // /head, is not followed by a second one.
        hasLength = hasLength || pair.first.compare("Content-Length", Qt::CaseInsensitive) == 0;
    }
    if (response.noLength)
        head += "Connection: close\r\n";
    else if (!hasLength)
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    head += "\r\n";
    socket->write(head);
    // A HEAD answer ends with its headers, even though the length may announce a body.
    if (method == QLatin1String("HEAD"))
        return;
    if (response.noLength) {
        socket->write(response.body);
        // Bytes still queued are sent before the connection closes, which abort() would not do.
        // The close is what marks the end of the body.
        socket->disconnectFromHost();
        return;
    }
    // The head has already announced the full size: a 1000-byte body with cutAfter 300 promises
    // 1000 bytes and delivers 300, which the client sees as a broken transfer. Zero is a valid cut
    // and sends headers alone.
    if (response.cutAfter >= 0) {
        socket->write(response.body.left(response.cutAfter));
        socket->disconnectFromHost();
        return;
    }
    socket->write(response.body);
}
