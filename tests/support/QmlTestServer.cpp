#include "QmlTestServer.h"

#include "QmlMessageLog.h"

#include <QJSEngine>
#include <QJsonDocument>
#include <QQmlEngine>
#include <QUrlQuery>

namespace {
const char kPrefix[] = "/v1";
}

QmlTestServer::QmlTestServer(QObject *parent) : QObject(parent)
{
    m_server.setFallback([this](const LoopbackHttpServer::Received &in) { return answer(in); });
}

void QmlTestServer::registerType()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    qmlRegisterType<QmlTestServer>("KelmorTest", 1, 0, "TestServer");
    qmlRegisterType<QmlMessageLog>("KelmorTest", 1, 0, "MessageLog");
}

QString QmlTestServer::baseUrl() const
{
    return m_server.url(QString::fromLatin1(kPrefix));
}

QString QmlTestServer::fullPath(const QString &path) const
{
    if (path.isEmpty())
        return path;
    return QString::fromLatin1(kPrefix) + (path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path);
}

QByteArray QmlTestServer::bodyOf(const QJSValue &value)
{
    if (value.isUndefined())
        return "{}";
    if (value.isString())
        return value.toString().toUtf8();
    if (value.isNull())
        return "null";
    if (value.isArray() || value.isObject())
        return QJsonDocument::fromVariant(value.toVariant()).toJson(QJsonDocument::Compact);
    return value.toString().toUtf8();
}

void QmlTestServer::setReply(const QString &path, int status, const QJSValue &body)
{
    m_replies.insert(fullPath(path), Canned{status, bodyOf(body)});
}

void QmlTestServer::setHandler(const QString &path, const QJSValue &handler)
{
    if (handler.isCallable())
        m_handlers.insert(fullPath(path), handler);
    else
        m_handlers.remove(fullPath(path));
}

void QmlTestServer::hold(const QString &path)
{
    m_holds.insert(fullPath(path));
}

int QmlTestServer::release(const QString &path)
{
    m_holds.remove(fullPath(path));
    if (path.isEmpty())
        m_holds.clear();
    return m_server.releaseHeld(fullPath(path));
}

int QmlTestServer::heldCount(const QString &path) const
{
    return m_server.heldCount(fullPath(path));
}

static QVariantMap describe(const LoopbackHttpServer::Received &in, const QString &prefix)
{
    QVariantMap query;
    for (const auto &item : in.query.queryItems(QUrl::FullyDecoded))
        query.insert(item.first, item.second);
    QVariantMap form;
    const QUrlQuery formQuery(QString::fromUtf8(in.body).replace(QLatin1Char('+'), QStringLiteral("%20")));
    if (in.header("Content-Type").startsWith("application/x-www-form-urlencoded")) {
        for (const auto &item : formQuery.queryItems(QUrl::FullyDecoded))
            form.insert(item.first, item.second);
    }
    QString path = in.path;
    if (path.startsWith(prefix))
        path = path.mid(prefix.size());
    return QVariantMap{{QStringLiteral("method"), in.method},
                       {QStringLiteral("path"), path},
                       {QStringLiteral("query"), query},
                       {QStringLiteral("rawQuery"), in.rawQuery},
                       {QStringLiteral("body"), QString::fromUtf8(in.body)},
                       {QStringLiteral("form"), form},
                       {QStringLiteral("contentType"), QString::fromUtf8(in.header("Content-Type"))}};
}

QVariantList QmlTestServer::requests(const QString &path) const
{
    QVariantList out;
    const QList<LoopbackHttpServer::Received> all = path.isEmpty() ? m_server.received() : m_server.received(fullPath(path));
    for (const auto &in : all)
        out << describe(in, QString::fromLatin1(kPrefix));
    return out;
}

void QmlTestServer::clear()
{
    m_server.clearReceived();
    m_replies.clear();
    m_handlers.clear();
    m_holds.clear();
    m_server.releaseHeld();
}

LoopbackHttpServer::Response QmlTestServer::answer(const LoopbackHttpServer::Received &in)
{
    LoopbackHttpServer::Response out;
    out.headers = {{"Content-Type", "application/json"}};
    out.body = "{}";
    if (m_handlers.contains(in.path)) {
        QJSValue handler = m_handlers.value(in.path);
        QJSEngine *engine = qjsEngine(this);
        QJSValue arg = engine ? engine->toScriptValue(describe(in, QString::fromLatin1(kPrefix))) : QJSValue();
        const QJSValue result = handler.call({arg});
        if (result.isError()) {
            qWarning("TestServer handler for %s threw: %s", qPrintable(in.path), qPrintable(result.toString()));
            out.status = 500;
            out.body = "handler error";
            return out;
        }
        if (result.isObject() && !result.isArray()) {
            if (result.hasProperty(QStringLiteral("status")))
                out.status = result.property(QStringLiteral("status")).toInt();
            if (result.hasProperty(QStringLiteral("body")))
                out.body = bodyOf(result.property(QStringLiteral("body")));
            out.hold = result.property(QStringLiteral("hold")).toBool();
        }
    } else if (m_replies.contains(in.path)) {
        const Canned canned = m_replies.value(in.path);
        out.status = canned.status;
        out.body = canned.body;
    }
    if (m_holds.contains(in.path))
        out.hold = true;
    return out;
}
