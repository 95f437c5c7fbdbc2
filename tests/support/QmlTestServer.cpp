#include "QmlTestServer.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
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
    m_server.route(path, [this, path](const LoopbackHttpServer::Received &) {
        const Reply reply = m_replies.value(path);
        LoopbackHttpServer::Response out;
        out.status = reply.status;
        out.body = reply.body;
        out.hold = reply.hold;
        out.headers << qMakePair(QByteArray("Content-Type"), reply.contentType);
        return out;
    });
}

void QmlTestServer::setReply(const QString &path, int status, const QString &body, const QString &contentType)
{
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
    if (!m_replies.contains(path))
        m_replies[path].contentType = "application/json";
    m_replies[path].hold = hold;
    install(path);
}

int QmlTestServer::releaseHeld()
{
    return m_server.releaseHeld();
}

int QmlTestServer::heldCount() const
{
    return m_server.heldCount();
}

QVariantList QmlTestServer::requests(const QString &path) const
{
    QVariantList out;
    const auto received = path.isEmpty() ? m_server.received() : m_server.received(path);
    for (const auto &r : received) {
        QVariantMap query;
        QVariantList keys;
        for (const auto &item : r.query.queryItems(QUrl::FullyDecoded)) {
            query.insert(item.first, item.second);
            keys << item.first;
        }
        out << QVariantMap{ { QStringLiteral("method"), r.method },
                            { QStringLiteral("path"), r.path },
                            { QStringLiteral("rawQuery"), r.rawQuery },
                            { QStringLiteral("query"), query },
                            { QStringLiteral("keys"), keys } };
    }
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
