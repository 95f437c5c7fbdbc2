/*
 * Runs HTTP requests and resumable downloads on pool threads and reports to a callable on the
 * thread of the Network object. dispatch() copies the parameters into a shared NetworkRun,
 * registers it and starts a worker, which sends through its own access manager and waits in a
 * local event loop. deliver() and endRun() queue the results in order, with finish last. Cached
 * replies and download records share one directory and are named by the request's cache key.
 * shutdown() cancels the registered runs and blocks until their workers are done, because the
 * workers use this object.
 */
#include "Network.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJSEngine>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThreadPool>
#include <QUrlQuery>

KELMOR_SINGLETON_DEFINE(Network)

// State shared between the GUI thread and the worker of one request.
struct NetworkRun
{
    // A snapshot filled in before the worker starts and not written afterwards, so the worker
    // reads it without a lock.
    RequestSpec spec;
    std::atomic<bool> cancelled{false};
    // Mirrors the callable's existence for the worker's decisions (storing a reply, the
    // failure cache step); deliveries themselves check the guarded pointer on the GUI thread.
    std::atomic<bool> callableAlive{false};

    // GUI thread only.
    QPointer<NetworkCallable> callable;
    // Guarded because a request declared in a view can be destroyed while the worker runs;
    // endRun() alone looks at it.
    QPointer<NetworkParams> params;
    QMetaObject::Connection targetConnection;
    QMetaObject::Connection callableConnection;

    // Aborts the current transfer from any thread; the abort itself runs on the worker.
    void cancel()
    {
        // The flag is set before the reply is looked up, while waitFor() publishes the reply
        // before it reads the flag. Whichever side comes second sees the other, so a cancel
        // between the two steps is not lost.
        cancelled = true;
        QMutexLocker locker(&mutex);
        // Queued because a reply belongs to the worker's thread, whose local loop carries out the
        // abort. The mutex keeps waitFor() from withdrawing the reply, and its caller from
        // deleting it, between the check and the post.
        if (reply)
            QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
    }
    void setReply(QNetworkReply *current)
    {
        QMutexLocker locker(&mutex);
        reply = current;
    }

private:
    QMutex mutex;
    QNetworkReply *reply = nullptr;
};

namespace {

// A value without a text form, such as a map, becomes empty text.
QString valueText(const QVariant &value)
{
    return value.toString();
}

// application/x-www-form-urlencoded serialisation of the URL standard.
QByteArray formEncode(const QString &text)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    for (const char ch : text.toUtf8()) {
        // Plain char may be signed, and a negative value would index outside the hex table. The
        // byte 0xC3 gives 12 and 3, written as "%C3"; the text "a b&c" becomes "a+b%26c".
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*'
            || c == '-' || c == '.' || c == '_') {
            out += char(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

// Credentials never reach the console: an Authorization value keeps only its scheme word.
QString maskedHeader(const QString &name, const QString &value)
{
    // Header names ignore case, so the comparison does too. "Bearer abc" is shown as "Bearer ***";
    // a value with no space, or starting with one, is shown as "***".
    if (name.compare(QLatin1String("Authorization"), Qt::CaseInsensitive) != 0)
        return value;
    const int space = value.indexOf(QLatin1Char(' '));
    // A value without a scheme word is all secret.
    return space > 0 ? value.left(space) + QStringLiteral(" ***") : QStringLiteral("***");
}

QString maskedParam(const QString &name, const QVariant &value)
{
    // These names are matched exactly, including case. Another form field that holds a secret has
    // to be added here to be masked in the log.
    if (name == QLatin1String("password") || name == QLatin1String("phoneCode"))
        return QStringLiteral("***");
    return valueText(value);
}

QString pairs(const QVariantMap &map, bool maskParams)
{
    QStringList items;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        items << it.key() + QLatin1Char('=') + (maskParams ? maskedParam(it.key(), it.value()) : valueText(it.value()));
    return items.join(QLatin1Char(' '));
}

void logLine(const QStringList &parts)
{
    // Without noquote() the stream would put quotes around the text and escape the ones inside it.
    qDebug().noquote() << parts.join(QLatin1Char(' '));
}

QString userAgent()
{
    return QStringLiteral("Mozilla/5.0 %1/%2")
        .arg(QCoreApplication::applicationName(), QCoreApplication::applicationVersion());
}

// Called after send(), which sets the Content-Type of plain form, JSON and text bodies on this
// request. A multipart form gets its type from the network manager instead, so it is not listed
// here unless the caller's headers named one.
void logStart(const RequestSpec &spec, const QNetworkRequest &request)
{
    logLine({QStringLiteral("<------"), userAgent(), QStringLiteral("Request Start ------>")});
    logLine({QStringLiteral("<%1>").arg(spec.methodName()), spec.url});
    const QByteArray contentType = request.rawHeader("Content-Type");
    if (!contentType.isEmpty())
        logLine({QStringLiteral("<Header> Content-Type=%1").arg(QString::fromUtf8(contentType))});
    for (const QByteArray &name : request.rawHeaderList()) {
        const QString key = QString::fromUtf8(name);
        logLine({QStringLiteral("<Header> %1=%2").arg(key, maskedHeader(key, QString::fromUtf8(request.rawHeader(name))))});
    }
    if (!spec.query.isEmpty())
        logLine({QStringLiteral("<Query>"), pairs(spec.query, false)});
    if (!spec.param.isEmpty())
        logLine({QStringLiteral("<Param>"), pairs(spec.param, true)});
    if (!spec.file.isEmpty())
        logLine({QStringLiteral("<File>"), pairs(spec.file, false)});
    if (!spec.body.isEmpty())
        logLine({QStringLiteral("<Body>"), spec.body});
}

bool isTokenKey(const QString &key)
{
    return key == QLatin1String("Token") || key == QLatin1String("token");
}

// Replaces the value of every token member, at any depth; true when one was replaced.
bool maskTokens(QJsonValue &value, int depth = 0)
{
    if (depth > 64)
        return false;
    bool masked = false;
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            // A null token holds no secret and stays visible, which shows that the reply carried
            // none.
            if (isTokenKey(it.key()) && !it.value().isNull()) {
                it.value() = QStringLiteral("***");
                masked = true;
            } else {
                // Qt's JSON accessors return copies, so a change made further down has to be
                // written back at each level. For {"data":{"token":"x"}} the inner object is
                // masked first, then stored in "data", then in the root.
                QJsonValue inner = it.value();
                if (maskTokens(inner, depth + 1)) {
                    it.value() = inner;
                    masked = true;
                }
            }
        }
        if (masked)
            value = object;
    } else if (value.isArray()) {
        QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            QJsonValue inner = array.at(i);
            if (maskTokens(inner, depth + 1)) {
                array.replace(i, inner);
                masked = true;
            }
        }
        if (masked)
            value = array;
    }
    return masked;
}

// A reply as the console shows it: a sign-in reply carries the session token, which must
// not reach the console. JSON replies holding one are shown re-serialised with it masked;
// other texts have quoted token members masked in place.
QString maskedResult(const QString &result)
{
    // Matches both "Token" and "token", and spares other replies the parsing below.
    if (!result.contains(QLatin1String("oken")))
        return result;
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(result.toUtf8(), &error);
    if (error.error == QJsonParseError::NoError && !doc.isNull()) {
        QJsonValue root = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
        // With nothing masked the original text is returned, so its own spacing and member order
        // are kept.
        if (!maskTokens(root))
            return result;
        const QJsonDocument out = root.isObject() ? QJsonDocument(root.toObject()) : QJsonDocument(root.toArray());
        return QString::fromUtf8(out.toJson(QJsonDocument::Compact));
    }
    // The first group keeps the name and the colon; the second takes a quoted string with its
    // escapes, or a bare run up to a space, comma or closing bracket. A cut-off text such as
    // {"token": "abc", "id" becomes {"token": "***", "id".
    static const QRegularExpression member(
        QStringLiteral(R"(("[Tt]oken"\s*:\s*)("(?:[^"\\]|\\.)*"|[^\s,}\]]+))"));
    QString masked = result;
    masked.replace(member, QStringLiteral("\\1\"***\""));
    return masked;
}

// The result is a reply's text for requests, but the destination path for downloads.
void logEnd(const RequestSpec &spec, const QString &result)
{
    logLine({QStringLiteral("<------"), userAgent(), QStringLiteral("Request End ------>")});
    logLine({QStringLiteral("<%1>").arg(spec.methodName()), spec.url});
    logLine({QStringLiteral("<Result>"), maskedResult(result)});
}

QUrl requestUrl(const RequestSpec &spec)
{
    QUrl url(spec.url, QUrl::TolerantMode);
    if (!spec.query.isEmpty()) {
        // Starts from the query already in the address, so "/p?a=1" with b=2 becomes "/p?a=1&b=2".
        // Without extra items the address is not rebuilt.
        QUrlQuery query(url);
        for (auto it = spec.query.cbegin(); it != spec.query.cend(); ++it)
            query.addQueryItem(it.key(), valueText(it.value()));
        url.setQuery(query);
    }
    return url;
}

QNetworkRequest buildRequest(const RequestSpec &spec)
{
    QNetworkRequest request(requestUrl(spec));
    request.setRawHeader("User-Agent", userAgent().toUtf8());
    // A later value replaces an earlier one of the same name: a User-Agent in the map wins over
    // the default above, while the Content-Type that send() sets afterwards wins over the map.
    for (auto it = spec.header.cbegin(); it != spec.header.cend(); ++it)
        request.setRawHeader(it.key().toUtf8(), valueText(it.value()).toUtf8());
    return request;
}

QByteArray jsonBody(const RequestSpec &spec)
{
    // Each parameter becomes an object of its own, in key order: a=1 and b=2 give
    // [{"a":1},{"b":2}], where the object form gives {"a":1,"b":2}. No parameters give [] or {}.
    if (spec.type == RequestSpec::JsonArray) {
        QJsonArray array;
        for (auto it = spec.param.cbegin(); it != spec.param.cend(); ++it)
            array.append(QJsonObject{{it.key(), QJsonValue::fromVariant(it.value())}});
        return QJsonDocument(array).toJson(QJsonDocument::Compact);
    }
    return QJsonDocument(QJsonObject::fromVariantMap(spec.param)).toJson(QJsonDocument::Compact);
}

bool isSuccess(int status, QNetworkReply *reply)
{
    // A 2xx whose body broke off (connection dropped mid-transfer) is not a success.
    return status >= 200 && status <= 299 && reply->error() == QNetworkReply::NoError;
}

// The status reported to error(). It is 0 when no answer arrived, and also when a 200 reply broke
// off, so a failure is not reported with a success code.
int replyStatus(QNetworkReply *reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 200 && status <= 299 && reply->error() != QNetworkReply::NoError)
        return 0; // transport failure after the status line
    return status;
}

// Sends one attempt. Returns nullptr and sets failure when the body cannot be built.
QNetworkReply *send(QNetworkAccessManager &manager, QNetworkRequest &request, const RequestSpec &spec,
                    QString *failure)
{
    const QByteArray verb = spec.methodName().toUtf8();
    if (spec.method == RequestSpec::Head)
        return manager.head(request); // a custom HEAD waits for a body that never comes

    switch (spec.type) {
    case RequestSpec::Form:
        if (!spec.file.isEmpty()) {
            // The part list owns the opened files, so deleting it on failure also closes those
            // opened before the one that failed.
            auto *multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
            for (auto it = spec.param.cbegin(); it != spec.param.cend(); ++it) {
                QHttpPart part;
                part.setHeader(QNetworkRequest::ContentDispositionHeader,
                               QStringLiteral("form-data; name=\"%1\"").arg(it.key()));
                part.setBody(valueText(it.value()).toUtf8());
                multiPart->append(part);
            }
            for (auto it = spec.file.cbegin(); it != spec.file.cend(); ++it) {
                const QString path = valueText(it.value());
                auto *file = new QFile(path, multiPart);
                if (!file->open(QIODevice::ReadOnly)) {
                    // Sending the form without the file would look like a success to the caller.
                    *failure = QStringLiteral("cannot open file %1: %2").arg(path, file->errorString());
                    delete multiPart;
                    return nullptr;
                }
                QHttpPart part;
                part.setHeader(QNetworkRequest::ContentDispositionHeader,
                               QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"")
                                   .arg(it.key(), QFileInfo(path).fileName()));
                // The file is read while the request is being sent, so it must stay open until the
                // reply is done.
                part.setBodyDevice(file);
                multiPart->append(part);
            }
            // No Content-Type is set here, because the network manager adds the multipart type
            // with the boundary that separates the parts.
            QNetworkReply *reply = manager.sendCustomRequest(request, verb, multiPart);
            // Ties the parts and their files to the reply, so deleting the reply after the attempt
            // frees them as well.
            multiPart->setParent(reply);
            return reply;
        } else {
            request.setHeader(QNetworkRequest::ContentTypeHeader,
                              QByteArrayLiteral("application/x-www-form-urlencoded"));
            QByteArrayList fields;
            for (auto it = spec.param.cbegin(); it != spec.param.cend(); ++it)
                fields << formEncode(it.key()) + '=' + formEncode(valueText(it.value()));
            return manager.sendCustomRequest(request, verb, fields.join('&'));
        }
    case RequestSpec::JsonObject:
    case RequestSpec::JsonArray:
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json;charset=utf-8"));
        return manager.sendCustomRequest(request, verb, jsonBody(spec));
    case RequestSpec::Text:
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/plain;charset=utf-8"));
        return manager.sendCustomRequest(request, verb, spec.body.toUtf8());
    default:
        return manager.sendCustomRequest(request, verb);
    }
}

// A HEAD reply has no body, so its headers, as one compact JSON object, take the place of the
// result text.
QString headJson(QNetworkReply *reply)
{
    QJsonObject headers;
    for (const auto &pair : reply->rawHeaderPairs())
        headers.insert(QString::fromUtf8(pair.first), QString::fromUtf8(pair.second));
    return QString::fromUtf8(QJsonDocument(headers).toJson(QJsonDocument::Compact));
}

// Runs the local loop until the reply is finished; target destruction and quitting abort it.
void waitFor(const std::shared_ptr<NetworkRun> &run, QNetworkReply *reply)
{
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    run->setReply(reply);
    if (run->cancelled)
        reply->abort();
    // abort() may already have emitted finished, and a quit() sent to a loop that is not running
    // is lost. Entering exec() then would wait for a signal that has already passed.
    if (!reply->isFinished())
        loop.exec();
    // Withdrawn before the caller deletes the reply, so that cancel() cannot reach a dead object.
    run->setReply(nullptr);
}

// The state of a partial download, in Base64 because readCache() decodes what it reads. The
// numbers are stored as doubles, exact for whole values up to 2^53.
QByteArray recordText(qint64 contentLength, const QString &eTag, qint64 fileSize)
{
    const QJsonObject record{{QStringLiteral("contentLength"), double(contentLength)},
                             {QStringLiteral("eTag"), eTag},
                             {QStringLiteral("fileSize"), double(fileSize)}};
    return QJsonDocument(record).toJson(QJsonDocument::Indented).toBase64();
}

} // namespace

Network::Network()
{
    m_cacheDir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QDir::separator()
        + QStringLiteral("network");
    // Stops the workers while the application object still exists, since they post their results
    // through its event loop.
    if (auto *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &Network::shutdown);
}

Network::~Network()
{
    // Workers hold a plain pointer to this object, so they must be done before its members go.
    // With no runs left this returns at once.
    shutdown();
}

void Network::setTimeout(int timeout)
{
    // exchange() stores the new value and returns the old in one step, so worker threads can read
    // the setting at the same time and a repeated value emits nothing.
    if (m_timeout.exchange(timeout) != timeout)
        Q_EMIT timeoutChanged();
}

void Network::setRetry(int retry)
{
    if (m_retry.exchange(retry) != retry)
        Q_EMIT retryChanged();
}

QString Network::cacheDir() const
{
    QMutexLocker locker(&m_cacheDirMutex);
    return m_cacheDir;
}

void Network::setCacheDir(const QString &cacheDir)
{
    {
        QMutexLocker locker(&m_cacheDirMutex);
        if (m_cacheDir == cacheDir)
            return;
        m_cacheDir = cacheDir;
    }
    // Emitted after the mutex is released, because a directly connected slot that calls cacheDir()
    // would otherwise lock it twice and hang.
    Q_EMIT cacheDirChanged();
}

void Network::setOpenLog(bool open)
{
    if (m_openLog.exchange(open) != open)
        Q_EMIT openLogChanged();
}

NetworkParams *Network::make(int method, int type, const QString &url)
{
    // Having this object as parent is also the mark by which endRun() knows a request it may
    // delete.
    auto *params = new NetworkParams(method, type, url, this);
    // The client deletes it after its run; the script engine must not collect it earlier.
    QJSEngine::setObjectOwnership(params, QJSEngine::CppOwnership);
    return params;
}

// The factories differ in verb and body type alone. The type picks the branch in send(): Text
// sends the body string, Form and the JSON types send the parameters, NoBody sends neither.
NetworkParams *Network::get(const QString &url) { return make(RequestSpec::Get, RequestSpec::NoBody, url); }
NetworkParams *Network::head(const QString &url) { return make(RequestSpec::Head, RequestSpec::NoBody, url); }
NetworkParams *Network::postBody(const QString &url) { return make(RequestSpec::Post, RequestSpec::Text, url); }
NetworkParams *Network::putBody(const QString &url) { return make(RequestSpec::Put, RequestSpec::Text, url); }
NetworkParams *Network::patchBody(const QString &url) { return make(RequestSpec::Patch, RequestSpec::Text, url); }
NetworkParams *Network::deleteBody(const QString &url) { return make(RequestSpec::Delete, RequestSpec::Text, url); }
NetworkParams *Network::postForm(const QString &url) { return make(RequestSpec::Post, RequestSpec::Form, url); }
NetworkParams *Network::putForm(const QString &url) { return make(RequestSpec::Put, RequestSpec::Form, url); }
NetworkParams *Network::patchForm(const QString &url) { return make(RequestSpec::Patch, RequestSpec::Form, url); }
NetworkParams *Network::deleteForm(const QString &url) { return make(RequestSpec::Delete, RequestSpec::Form, url); }
NetworkParams *Network::postJson(const QString &url) { return make(RequestSpec::Post, RequestSpec::JsonObject, url); }
NetworkParams *Network::putJson(const QString &url) { return make(RequestSpec::Put, RequestSpec::JsonObject, url); }
NetworkParams *Network::patchJson(const QString &url) { return make(RequestSpec::Patch, RequestSpec::JsonObject, url); }
NetworkParams *Network::deleteJson(const QString &url) { return make(RequestSpec::Delete, RequestSpec::JsonObject, url); }
NetworkParams *Network::postJsonArray(const QString &url) { return make(RequestSpec::Post, RequestSpec::JsonArray, url); }
NetworkParams *Network::putJsonArray(const QString &url) { return make(RequestSpec::Put, RequestSpec::JsonArray, url); }
NetworkParams *Network::patchJsonArray(const QString &url) { return make(RequestSpec::Patch, RequestSpec::JsonArray, url); }
NetworkParams *Network::deleteJsonArray(const QString &url) { return make(RequestSpec::Delete, RequestSpec::JsonArray, url); }

void Network::setInterceptor(const QJSValue &interceptor)
{
    m_interceptor = interceptor;
}

QString Network::ensureCacheDir() const
{
    const QString dir = cacheDir();
    // Repeated on each access because setCacheDir() may have named a folder that does not exist
    // yet; an existing one is left as it is.
    QDir().mkpath(dir);
    return dir;
}

bool Network::cacheExists(const QString &key) const
{
    return QFile::exists(QDir(ensureCacheDir()).filePath(key));
}

// Returns empty text for a missing entry as well as for an empty one, so callers that must tell
// them apart ask cacheExists() first.
QString Network::readCache(const QString &key) const
{
    QFile file(QDir(ensureCacheDir()).filePath(key));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(QByteArray::fromBase64(file.readAll()));
}

void Network::saveResponse(const QString &key, const QString &text) const
{
    // Written aside and renamed, so a reader never sees half an entry.
    QSaveFile file(QDir(ensureCacheDir()).filePath(key));
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(text.toUtf8().toBase64());
    // Puts the new file in place of the old entry. When opening fails above, the earlier entry
    // stays and the caller is not told.
    file.commit();
}

void Network::dispatch(NetworkParams *params, NetworkCallable *callable)
{
    // The engine is taken from the callable, so a request without one, or with one no engine
    // knows, skips the interceptor. It runs before snapshot(), so the changes it makes to the
    // request take effect.
    if (m_interceptor.isCallable() && callable) {
        if (QJSEngine *engine = qjsEngine(callable))
            m_interceptor.call({engine->newQObject(params)});
    }

    auto run = std::make_shared<NetworkRun>();
    run->spec = params->snapshot();
    run->params = params;
    run->callable = callable;
    run->callableAlive = callable != nullptr;
    // The handlers hold weak references; a shared one would keep the run alive for as long as its
    // connection exists.
    const std::weak_ptr<NetworkRun> weak = run;
    if (callable) {
        run->callableConnection = connect(callable, &QObject::destroyed, [weak] {
            if (auto r = weak.lock())
                r->callableAlive = false;
        });
    }
    if (params->isBound()) {
        if (QObject *target = params->target()) {
            run->targetConnection = connect(target, &QObject::destroyed, [weak] {
                if (auto r = weak.lock())
                    r->cancel();
            });
        } else {
            run->cancelled = true; // bound to a view that is already gone
        }
    }

    {
        // Registered before the worker starts, so that the worker finds its entry to erase and
        // shutdown() cannot miss a run that is already going.
        QMutexLocker locker(&m_runsMutex);
        m_runs.insert(run);
    }
    QThreadPool::globalInstance()->start([this, run] {
        if (run->spec.download)
            runDownload(run);
        else
            runRequest(run);
        // The last use of this object by the worker. Erasing and waking under the mutex means
        // shutdown() cannot return, and the object cannot go away, until the lock is released.
        QMutexLocker locker(&m_runsMutex);
        m_runs.erase(run);
        m_runsDone.wakeAll();
    });
}

void Network::shutdown()
{
    QMutexLocker locker(&m_runsMutex);
    for (const auto &run : m_runs)
        run->cancel();
    // wait() releases the mutex while it sleeps, which lets workers erase their runs. One wake-up
    // stands for one finished run, so the set is checked again each time.
    while (!m_runs.empty())
        m_runsDone.wait(&m_runsMutex);
}

void Network::deliver(const std::shared_ptr<NetworkRun> &run, std::function<void(NetworkCallable *)> f)
{
    QMetaObject::invokeMethod(
        this,
        [run, f = std::move(f)] {
            // Checked when the queued call runs and not when it is posted, so a callable destroyed
            // in between gets nothing. Calls posted by one worker arrive in the order they were
            // posted.
            if (NetworkCallable *callable = run->callable.data())
                f(callable);
        },
        Qt::QueuedConnection);
}

void Network::endRun(const std::shared_ptr<NetworkRun> &run)
{
    QMetaObject::invokeMethod(
        this,
        [this, run] {
            // A view or callable destroyed after this point no longer touches the finished run.
            // Connections that were not made are ignored.
            QObject::disconnect(run->targetConnection);
            QObject::disconnect(run->callableConnection);
            // Only what the factories made: a request declared in a view belongs to that view.
            NetworkParams *params = run->params.data();
            // deleteLater() takes effect after this call has returned to the event loop, so
            // directly connected handlers of finish() still find the request alive.
            if (params && params->parent() == this)
                params->deleteLater();
            if (NetworkCallable *callable = run->callable.data())
                Q_EMIT callable->finish();
        },
        Qt::QueuedConnection);
}

bool Network::logEnabled(const RequestSpec &spec) const
{
    // A value set on the request wins, even when it is false; an unset one follows the global
    // switch.
    return spec.openLog.isValid() ? spec.openLog.toBool() : m_openLog.load();
}

int Network::effectiveTimeout(const RequestSpec &spec) const
{
    // -1 means the global setting. Zero and other negative values become 0, which turns the
    // transfer time-out off: with a global 5000, a request asking for -1 gets 5000 and one asking
    // for 0 has no limit.
    const int timeout = spec.timeout == -1 ? m_timeout.load() : spec.timeout;
    return timeout > 0 ? timeout : 0;
}

// Runs on a pool thread: answers from the cache where the mode asks for it, then tries the network
// up to the retry count. Results leave through deliver(), and endRun() closes the run so that
// finish comes last.
void Network::runRequest(const std::shared_ptr<NetworkRun> &run)
{
    const RequestSpec &spec = run->spec;
    deliver(run, [](NetworkCallable *c) { Q_EMIT c->start(); });

    const QString key = spec.cacheKey();
    const int mode = spec.cacheMode;
    // A stored reply replaces the request entirely: the callable sees start, cache and finish, and
    // nothing is sent.
    if (mode == NetworkType::IfNoneCacheRequest && cacheExists(key)) {
        const QString stored = readCache(key);
        deliver(run, [stored](NetworkCallable *c) { Q_EMIT c->cache(stored); });
        endRun(run);
        return;
    }
    // Here the stored reply is a first answer and the request still follows, so the callable may
    // get both cache and success.
    if (mode == NetworkType::FirstCacheThenRequest && run->callableAlive && cacheExists(key)) {
        const QString stored = readCache(key);
        deliver(run, [stored](NetworkCallable *c) { Q_EMIT c->cache(stored); });
    }

    // Created here because a network manager has to be used in the thread it lives in. It is kept
    // for all attempts of the run.
    QNetworkAccessManager manager;
    manager.setTransferTimeout(effectiveTimeout(spec));
    const bool log = logEnabled(spec);

    for (int i = 0;; ++i) {
        // The retry value counts attempts in total: 3 means the first try and two more, and 0
        // sends nothing, leaving start and finish. It is read anew on each round, so a change of
        // the global value reaches a running request.
        const int attempts = spec.retry == -1 ? m_retry.load() : spec.retry;
        if (i >= attempts || run->cancelled)
            break;

        // Built afresh for each attempt, because send() adds headers to it.
        QNetworkRequest request = buildRequest(spec);
        QString localFailure;
        QNetworkReply *reply = send(manager, request, spec, &localFailure);
        if (!reply) {
            // Nothing was sent and another attempt would fail the same way.
            deliver(run, [localFailure](NetworkCallable *c) { Q_EMIT c->error(-1, localFailure, QString()); });
            break;
        }
        if (i == 0 && log)
            logStart(spec, request);
        if (spec.type == RequestSpec::Form && !spec.file.isEmpty()) {
            QObject::connect(reply, &QNetworkReply::uploadProgress, reply, [this, run](qint64 sent, qint64 total) {
                // Qt can report 0 of 0, which is no usable progress, so such reports are dropped.
                if (sent != 0 && total != 0)
                    deliver(run, [sent, total](NetworkCallable *c) { Q_EMIT c->uploadProgress(sent, total); });
            });
        }

        waitFor(run, reply);
        // With the application gone there is no event loop to deliver through. Returning skips
        // endRun(), but the pool task still takes the run off the list.
        if (!QCoreApplication::instance()) {
            delete reply;
            return;
        }
        if (run->cancelled) {
            delete reply; // aborted by the bound view or by quitting: no error, only finish
            break;
        }

        // Read before the status is judged, so the text of an error page reaches error() as its
        // third argument.
        const QString result = spec.method == RequestSpec::Head ? headJson(reply)
            : reply->isReadable()                             ? QString::fromUtf8(reply->readAll())
                                                              : QString();
        const int status = replyStatus(reply);
        if (isSuccess(status, reply)) {
            // Every mode except NoCache stores the reply, so a later request in another mode can
            // find it. Nothing is stored once the callable is gone.
            if (run->callableAlive && mode != NetworkType::NoCache)
                saveResponse(key, result);
            deliver(run, [result](NetworkCallable *c) { Q_EMIT c->success(result); });
            if (log)
                logEnd(spec, result);
            delete reply;
            break;
        }
        // Earlier failures stay silent and the next attempt follows without a pause. After the
        // last one a stored reply may be delivered, but error() still follows it.
        if (i == attempts - 1) {
            if (run->callableAlive && mode == NetworkType::RequestFailedReadCache && cacheExists(key)) {
                const QString stored = readCache(key);
                deliver(run, [stored](NetworkCallable *c) { Q_EMIT c->cache(stored); });
            }
            const QString errorString = reply->errorString();
            deliver(run, [status, errorString, result](NetworkCallable *c) {
                Q_EMIT c->error(status, errorString, result);
            });
            if (log)
                logEnd(spec, result);
        }
        delete reply;
    }
    // Success, failure and cancelling all leave the loop and arrive here, so finish is queued
    // once.
    endRun(run);
}

// Makes a single attempt and writes the body to the destination as it arrives. With append set, a
// record in the cache folder holds the full length, the ETag and the bytes received, which lets a
// later run skip a complete file or continue a partial one.
void Network::runDownload(const std::shared_ptr<NetworkRun> &run)
{
    const RequestSpec &spec = run->spec;
    deliver(run, [](NetworkCallable *c) { Q_EMIT c->start(); });
    if (run->cancelled) {
        // Bound to a view that is gone, or quitting: leave the destination as it is.
        const QString destPath = spec.destPath;
        deliver(run, [destPath](NetworkCallable *c) { Q_EMIT c->error(0, QStringLiteral("Operation canceled"), destPath); });
        endRun(run);
        return;
    }

    const QString key = spec.cacheKey();
    QNetworkAccessManager manager;
    manager.setTransferTimeout(effectiveTimeout(spec));
    QNetworkRequest request = buildRequest(spec);
    const QString recordPath = QDir(ensureCacheDir()).filePath(key);
    const QString destPath = spec.destPath;

    // For failures before the transfer starts. It also ends the run, so the caller has just to
    // free its files and return.
    auto fail = [&](const QString &message) {
        deliver(run, [message](NetworkCallable *c) { Q_EMIT c->error(-1, message, QString()); });
        endRun(run);
    };

    auto *dest = new QFile(destPath);
    qint64 offset = 0;
    bool opened = false;
    if (spec.append && QFile::exists(recordPath) && dest->exists()) {
        // A record that cannot be parsed yields an empty object and so zeros, which match no file
        // that has content; such a file is downloaded again from the start.
        const QJsonObject record = QJsonDocument::fromJson(readCache(key).toUtf8()).object();
        const qint64 stored = qRound64(record.value(QStringLiteral("fileSize")).toDouble());
        const qint64 length = qRound64(record.value(QStringLiteral("contentLength")).toDouble());
        const QString eTag = record.value(QStringLiteral("eTag")).toString();
        const qint64 size = dest->size();
        // An empty record beside an empty file says nothing was received: not complete.
        if (length > 0 && stored == length && size == length) {
            delete dest;
            deliver(run, [stored, length](NetworkCallable *c) { Q_EMIT c->downloadProgress(stored, length); });
            deliver(run, [destPath](NetworkCallable *c) { Q_EMIT c->success(destPath); });
            endRun(run);
            return;
        }
        // The file must be as long as the record says. With 400 recorded and 400 on disk the
        // request asks for "bytes=400-"; with 350 on disk the two disagree and the file is fetched
        // whole.
        if (size == stored) {
            request.setRawHeader("Range", QStringLiteral("bytes=%1-").arg(stored).toUtf8());
            // The server sends the whole resource again when it changed since.
            if (!eTag.isEmpty())
                request.setRawHeader("If-Range", eTag.toUtf8());
            opened = dest->open(QIODevice::WriteOnly | QIODevice::Append);
            offset = stored;
        }
    }
    if (!opened)
        opened = dest->open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (!opened) {
        delete dest;
        fail(QStringLiteral("device not open"));
        return;
    }

    // Stays null without append, and the later steps use that to skip the record.
    QFile *record = nullptr;
    if (spec.append) {
        record = new QFile(recordPath);
        // Not truncated here: a transfer that fails before its first chunk keeps the old record.
        if (!record->open(QIODevice::ReadWrite)) {
            delete record;
            delete dest;
            fail(QStringLiteral("cache file device not open"));
            return;
        }
    }

    // Makes the manager go to the network and not answer from a cache of its own.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply *reply = manager.get(request);
    // From here on the files belong to the reply, and deleting it closes them.
    dest->setParent(reply);
    if (record)
        record->setParent(reply);

    // Decided at the first chunk, when status and headers are known. A 206 continues at the
    // offset, a 200 writes from the beginning, and a 404 has its body thrown away.
    enum class Body { Undecided, Write, Discard } body = Body::Undecided;
    QString eTag;
    qint64 total = 0;
    // The local variables are captured by reference. That holds because waitFor() keeps this
    // function on the stack during the transfer and the reply is deleted before it returns.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&, this] {
        if (reply->error() != QNetworkReply::NoError)
            return;
        if (body == Body::Undecided) {
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            // An error page is not the resource.
            body = (status >= 200 && status <= 299) ? Body::Write : Body::Discard;
            if (status == 200 && offset > 0) {
                // The range was not honoured: the whole resource follows.
                dest->resize(0);
                offset = 0;
            }
            eTag = QString::fromUtf8(reply->rawHeader("ETag"));
            // A partial reply states the length of the rest alone: 600 still to come after an
            // offset of 400 makes 1000. Without a length header this is just the offset.
            total = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() + offset;
        }
        if (body == Body::Discard) {
            // Drained so that the unwanted body does not pile up in the reply's buffer.
            reply->readAll();
            return;
        }
        dest->write(reply->readAll());
        // Handed to the system before the record is written, so the record does not run ahead of
        // the file. If the program stops between the two, the sizes differ and the next run starts
        // over.
        dest->flush();
        const qint64 size = dest->size();
        if (record) {
            // The record holds one state at a time, so the old text is dropped before the new one
            // is written.
            record->resize(0);
            record->seek(0);
            record->write(recordText(total, eTag, size));
            record->flush();
        }
        // total is copied because the call runs later on another thread, when the local variables
        // may be gone.
        deliver(run, [size, total = total](NetworkCallable *c) { Q_EMIT c->downloadProgress(size, total); });
    });

    waitFor(run, reply);
    if (!QCoreApplication::instance()) {
        delete reply;
        return;
    }

    // The partial file and its record stay after a failure, so a later run with append can
    // continue. Unlike runRequest(), a cancelled transfer also ends in error(), which receives the
    // destination path in place of a body.
    const int status = replyStatus(reply);
    if (isSuccess(status, reply)) {
        if (record && !reply->hasRawHeader("Content-Length")) {
            // Without a length the chunks could not say when the resource is complete.
            record->resize(0);
            record->seek(0);
            // The final size serves as both length and received bytes: a finished file of 1000
            // bytes is recorded as 1000 of 1000, and the next run takes it as complete without a
            // request.
            record->write(recordText(dest->size(), eTag, dest->size()));
        }
        deliver(run, [destPath](NetworkCallable *c) { Q_EMIT c->success(destPath); });
    } else {
        const QString errorString = reply->errorString();
        deliver(run, [status, errorString, destPath](NetworkCallable *c) {
            Q_EMIT c->error(status, errorString, destPath);
        });
    }
    // The body is on disk, so the log shows the path as the result.
    if (logEnabled(spec))
        logEnd(spec, destPath);
    delete reply;
    endRun(run);
}
