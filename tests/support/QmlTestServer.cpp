/*
 * Answers HTTP requests for QML tests from two tables keyed by path: canned replies and script
 * handlers. The setters change a table and then register the path with the loopback server; the
 * registered function reads the tables when a request arrives, so later changes take effect at
 * once. A script handler goes before the canned reply of the same path. Received requests are kept
 * by the loopback server and turned into script-friendly maps on demand.
 */
#include "QmlTestServer.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QJSEngine>
#include <QJsonDocument>
#include <QQmlEngine>
#include <QUrlQuery>
#include <QVariantMap>

QmlTestServer::QmlTestServer(QObject *parent)
    : QObject(parent)
{
}

QString QmlTestServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.port());
}

void QmlTestServer::install(const QString &path)
{
    // The path is captured by value because the function outlives this call; through this it
    // reaches the tables as they are at the time of the request.
    m_server.route(path, [this, path](const LoopbackHttpServer::Received &in) {
        const Reply reply = m_replies.value(path);
        LoopbackHttpServer::Response out;
        if (m_handlers.contains(path)) {
            out.status = 200;
            out.body = "{}";
            out.headers << qMakePair(QByteArray("Content-Type"), QByteArray("application/json"));
            // Without an engine for this object the handler is still called, with undefined in
            // place of the request.
            QJSEngine *engine = qjsEngine(this);
            QJSValue handler = m_handlers.value(path);
            const QJSValue result = handler.call({ engine ? engine->toScriptValue(describe(in)) : QJSValue() });
            // A script exception comes back as an error value, so it is logged and answered with
            // 500 instead of the handler's reply.
            if (result.isError()) {
                qWarning("TestServer handler of %s threw: %s", qPrintable(path), qPrintable(result.toString()));
                out.status = 500;
                out.body = "handler error";
                return out;
            }
            // A handler that returns nothing, or a plain value, keeps the defaults set above: 200
            // with "{}".
            if (result.isObject()) {
                if (result.hasProperty(QStringLiteral("status")))
                    out.status = result.property(QStringLiteral("status")).toInt();
                if (result.hasProperty(QStringLiteral("body"))) {
                    const QJSValue body = result.property(QStringLiteral("body"));
                    // A text goes out as it is, null as the word null, and an object or array as
                    // compact JSON: {a: 1} becomes {"a":1}. Numbers and booleans use their script
                    // text, so 5 becomes "5".
                    out.body = body.isString() ? body.toString().toUtf8()
                        : body.isNull()        ? QByteArray("null")
                        : (body.isObject() || body.isArray())
                            ? QJsonDocument::fromVariant(body.toVariant()).toJson(QJsonDocument::Compact)
                            : body.toString().toUtf8();
                }
                out.hold = result.property(QStringLiteral("hold")).toBool();
            }
            // Either side can hold the answer: the handler's own result or an earlier setHold() on
            // the path.
            out.hold = out.hold || reply.hold;
            return out;
        }
        out.status = reply.status;
        out.body = reply.body;
        out.hold = reply.hold;
        out.headers << qMakePair(QByteArray("Content-Type"), reply.contentType);
        return out;
    });
}

void QmlTestServer::setReply(const QString &path, int status, const QString &body, const QString &contentType)
{
    // The handler has to go, or it would keep answering before the new canned reply.
    m_handlers.remove(path);
    // Updates the entry in place, so a hold set earlier on this path stays on.
    Reply &reply = m_replies[path];
    reply.status = status;
    reply.body = body.toUtf8();
    reply.contentType = contentType.toUtf8();
    install(path);
}

void QmlTestServer::setImage(const QString &path, int width, int height, const QString &color)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(color));
    QByteArray png;
    // The PNG is encoded in memory; the buffer writes straight into the byte array used as the
    // reply body.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    Reply &reply = m_replies[path];
    reply.status = 200;
    reply.body = png;
    reply.contentType = "image/png";
    install(path);
}

void QmlTestServer::setHold(const QString &path, bool hold)
{
    // A path held before it has a reply gets an entry with status 200 and an empty body; an
    // existing entry keeps its content.
    if (!m_replies.contains(path))
        m_replies[path].contentType = "application/json";
    m_replies[path].hold = hold;
    install(path);
}

void QmlTestServer::setHandler(const QString &path, const QJSValue &handler)
{
    if (handler.isCallable())
        m_handlers.insert(path, handler);
    else
        m_handlers.remove(path);
    // Gives the path a canned reply to fall back on once the handler is removed.
    if (!m_replies.contains(path))
        m_replies[path].contentType = "application/json";
    install(path);
}

int QmlTestServer::releaseHeld(const QString &path)
{
    return m_server.releaseHeld(path);
}

int QmlTestServer::heldCount(const QString &path) const
{
    return m_server.heldCount(path);
}

QVariantMap QmlTestServer::describe(const LoopbackHttpServer::Received &r) const
{
    QVariantMap query;
    QVariantList keys;
    // A repeated key keeps its last value in the map but appears each time in the key list:
    // a=1&a=2 gives query {a: 2} and keys [a, a].
    for (const auto &item : r.query.queryItems(QUrl::FullyDecoded)) {
        query.insert(item.first, item.second);
        keys << item.first;
    }
    QVariantMap form;
    // Comparing only the start lets a charset parameter follow the type. The plus signs are
    // replaced before percent decoding, so an encoded plus survives: a=1+2%2B3 gives "1 2+3".
    if (r.header("Content-Type").startsWith("application/x-www-form-urlencoded")) {
        // '+' stands for a blank in form bodies.
        const QUrlQuery fields(QString::fromUtf8(QByteArray(r.body).replace('+', "%20")));
        for (const auto &item : fields.queryItems(QUrl::FullyDecoded))
            form.insert(item.first, item.second);
    }
    return QVariantMap{ { QStringLiteral("method"), r.method },
                        { QStringLiteral("path"), r.path },
                        { QStringLiteral("rawQuery"), r.rawQuery },
                        { QStringLiteral("query"), query },
                        { QStringLiteral("keys"), keys },
                        { QStringLiteral("body"), QString::fromUtf8(r.body) },
                        { QStringLiteral("form"), form } };
}

QVariantList QmlTestServer::requests(const QString &path) const
{
    QVariantList out;
    const auto received = path.isEmpty() ? m_server.received() : m_server.received(path);
    for (const auto &r : received)
        out << describe(r);
    return out;
}

int QmlTestServer::requestCount(const QString &path) const
{
    return path.isEmpty() ? m_server.received().size() : m_server.received(path).size();
}

void QmlTestServer::clearRequests()
{
    m_server.clearReceived();
}
