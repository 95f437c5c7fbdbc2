/*
 * Collects the settings of one HTTP request through chained setters and hands the result to the
 * client. The setters only write into a RequestSpec held by the object, with the download part and
 * bound target kept beside it, so nothing is sent until go() passes the object to
 * Network::dispatch. snapshot() then yields a copy without script values or pointers back to this
 * object, and cacheKey() hashes such a copy. Script values are read during snapshot() and
 * openLog(), so both belong on the engine's thread.
 */
#include "NetworkParams.h"

#include "Network.h"
#include "NetworkCallable.h"

#include <QCryptographicHash>
#include <QJSValue>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A script object or array handed in as a variant stays a QJSValue, which only its engine's
// thread may read: turn it, and anything nested in it, into plain variants here.
QVariant plainVariant(const QVariant &value)
{
    // The converted result goes through the function again because it may be a map or list whose
    // items need the same treatment.
    if (value.metaType() == QMetaType::fromType<QJSValue>())
        return plainVariant(value.value<QJSValue>().toVariant());
    if (value.metaType().id() == QMetaType::QVariantMap) {
        QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            it.value() = plainVariant(it.value());
        return map;
    }
    if (value.metaType().id() == QMetaType::QVariantList) {
        QVariantList list = value.toList();
        for (QVariant &item : list)
            item = plainVariant(item);
        return list;
    }
    return value;
}

QVariantMap plainMap(const QVariantMap &map)
{
    QVariantMap copy;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        copy.insert(it.key(), plainVariant(it.value()));
    return copy;
}

// Truth as the script language reckons it: QVariant::toBool would count the texts "false" and
// "0" and every object or list as false.
bool scriptTruth(const QVariant &value)
{
    // Works on the stored type, so script values must have passed through plainVariant first.
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::QString:
        return !value.toString().isEmpty();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        // NaN needs its own test: it compares unequal to 0, yet scripts count it as false.
        return number != 0 && !qIsNaN(number);
    }
    // Maps and lists end up here and count as true even when empty. Null and undefined would too,
    // which is why openLog() sorts them out beforehand.
    default:
        return true;
    }
}

} // namespace

QString RequestSpec::methodName() const
{
    switch (method) {
    case Get: return QStringLiteral("GET");
    case Head: return QStringLiteral("HEAD");
    case Post: return QStringLiteral("POST");
    case Put: return QStringLiteral("PUT");
    case Patch: return QStringLiteral("PATCH");
    case Delete: return QStringLiteral("DELETE");
    // The method is a plain int, so a value outside the enum is possible and gives a null string.
    default: return QString();
    }
}

// Needs a spec from snapshot(): the stored one lacks the download part and may still hold script
// values. Timeout, retry count, cache mode and log switch stay out of the key, so changing them
// still finds the same cache file.
QString RequestSpec::cacheKey() const
{
    // QJsonObject keeps its keys sorted, so equal requests give equal text whatever order the
    // setters were called in.
    QJsonObject description;
    description.insert(QStringLiteral("body"), body);
    // Fetching one URL to two destinations gives two keys, as does switching append.
    if (download) {
        description.insert(QStringLiteral("download"),
                           QJsonObject{{QStringLiteral("append"), append},
                                       {QStringLiteral("destPath"), destPath}});
    }
    description.insert(QStringLiteral("file"), QJsonObject::fromVariantMap(file));
    description.insert(QStringLiteral("header"), QJsonObject::fromVariantMap(header));
    description.insert(QStringLiteral("method"), methodName());
    description.insert(QStringLiteral("param"), QJsonObject::fromVariantMap(param));
    description.insert(QStringLiteral("query"), QJsonObject::fromVariantMap(query));
    description.insert(QStringLiteral("url"), url);
    const QByteArray text = QJsonDocument(description).toJson(QJsonDocument::Compact);
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex());
}

NetworkParams::NetworkParams(QObject *parent) : QObject(parent) {}

NetworkParams::NetworkParams(int method, int type, const QString &url, QObject *parent)
    : QObject(parent)
{
    m_spec.method = method;
    m_spec.type = type;
    m_spec.url = url;
}

// A repeated key replaces the earlier value: adding "a" as 1 and then as 2 leaves only 2. The
// other map setters behave alike.
NetworkParams *NetworkParams::addQuery(const QString &key, const QVariant &val)
{
    m_spec.query.insert(key, val);
    return this;
}

NetworkParams *NetworkParams::addHeader(const QString &key, const QVariant &val)
{
    m_spec.header.insert(key, val);
    return this;
}

NetworkParams *NetworkParams::add(const QString &key, const QVariant &val)
{
    m_spec.param.insert(key, val);
    return this;
}

NetworkParams *NetworkParams::addFile(const QString &key, const QVariant &val)
{
    m_spec.file.insert(key, val);
    return this;
}

NetworkParams *NetworkParams::setBody(const QString &body)
{
    m_spec.body = body;
    return this;
}

NetworkParams *NetworkParams::setTimeout(int timeout)
{
    m_spec.timeout = timeout;
    return this;
}

NetworkParams *NetworkParams::setRetry(int retry)
{
    m_spec.retry = retry;
    return this;
}

NetworkParams *NetworkParams::setCacheMode(int cacheMode)
{
    m_spec.cacheMode = cacheMode;
    return this;
}

NetworkParams *NetworkParams::toDownload(const QString &destPath, bool append)
{
    // The last call wins. A pointer obtained earlier from download() dangles after this.
    delete m_download;
    m_download = new DownloadParam(destPath, append, this);
    return this;
}

NetworkParams *NetworkParams::bind(QObject *target)
{
    // null binds nothing; only a real object can take the request down with it
    m_target = target;
    // Kept apart from the guarded pointer, which turns null when the target is destroyed: bound
    // with a null target means it has died, not that none was given.
    m_bound = target != nullptr;
    return this;
}

NetworkParams *NetworkParams::openLog(const QVariant &open)
{
    // Unwrapped first, since an undefined held in a QJSValue would otherwise look like a valid
    // variant.
    const QVariant value = plainVariant(open);
    // null and undefined fall back to the client's switch
    if (!value.isValid() || value.isNull())
        m_spec.openLog = QVariant();
    else
        m_spec.openLog = scriptTruth(value);
    return this;
}

void NetworkParams::go(NetworkCallable *callable)
{
    Network::create(nullptr, nullptr)->dispatch(this, callable);
}

RequestSpec NetworkParams::snapshot() const
{
    RequestSpec copy = m_spec;
    copy.query = plainMap(m_spec.query);
    copy.header = plainMap(m_spec.header);
    copy.param = plainMap(m_spec.param);
    copy.file = plainMap(m_spec.file);
    if (m_download) {
        copy.download = true;
        copy.destPath = m_download->destPath();
        copy.append = m_download->append();
    }
    return copy;
}
