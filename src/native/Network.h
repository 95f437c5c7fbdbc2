#pragma once

#include "NetworkCallable.h"
#include "NetworkParams.h"
#include "NetworkType.h"
#include "Singleton.h"

#include <QJSValue>
#include <QMutex>
#include <QObject>
#include <QWaitCondition>
#include <QtQml/qqmlregistration.h>

#include <atomic>
#include <functional>
#include <memory>
#include <set>

struct NetworkRun;

// The process-wide HTTP client. Each request runs on a worker of the global thread pool with its
// own network access manager and event loop; outcomes reach the callable on the GUI thread.
class Network : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    KELMOR_SINGLETON_FACTORY(Network)
    Q_PROPERTY(int timeout READ timeout WRITE setTimeout NOTIFY timeoutChanged)
    Q_PROPERTY(int retry READ retry WRITE setRetry NOTIFY retryChanged)
    Q_PROPERTY(QString cacheDir READ cacheDir WRITE setCacheDir NOTIFY cacheDirChanged)
    Q_PROPERTY(bool openLog READ openLog WRITE setOpenLog NOTIFY openLogChanged)

public:
    ~Network() override;

    int timeout() const { return m_timeout.load(); }
    void setTimeout(int timeout);
    int retry() const { return m_retry.load(); }
    void setRetry(int retry);
    QString cacheDir() const;
    void setCacheDir(const QString &cacheDir);
    bool openLog() const { return m_openLog.load(); }
    void setOpenLog(bool open);

    Q_INVOKABLE NetworkParams *get(const QString &url);
    Q_INVOKABLE NetworkParams *head(const QString &url);
    Q_INVOKABLE NetworkParams *postBody(const QString &url);
    Q_INVOKABLE NetworkParams *putBody(const QString &url);
    Q_INVOKABLE NetworkParams *patchBody(const QString &url);
    Q_INVOKABLE NetworkParams *deleteBody(const QString &url);
    Q_INVOKABLE NetworkParams *postForm(const QString &url);
    Q_INVOKABLE NetworkParams *putForm(const QString &url);
    Q_INVOKABLE NetworkParams *patchForm(const QString &url);
    Q_INVOKABLE NetworkParams *deleteForm(const QString &url);
    Q_INVOKABLE NetworkParams *postJson(const QString &url);
    Q_INVOKABLE NetworkParams *putJson(const QString &url);
    Q_INVOKABLE NetworkParams *patchJson(const QString &url);
    Q_INVOKABLE NetworkParams *deleteJson(const QString &url);
    Q_INVOKABLE NetworkParams *postJsonArray(const QString &url);
    Q_INVOKABLE NetworkParams *putJsonArray(const QString &url);
    Q_INVOKABLE NetworkParams *patchJsonArray(const QString &url);
    Q_INVOKABLE NetworkParams *deleteJsonArray(const QString &url);
    Q_INVOKABLE void setInterceptor(const QJSValue &interceptor);

    // Response cache and download records, files named by a request's cache key in cacheDir.
    bool cacheExists(const QString &key) const;
    QString readCache(const QString &key) const;
    void saveResponse(const QString &key, const QString &text) const;

    // Runs a request described by params; called by NetworkParams::go on the GUI thread.
    void dispatch(NetworkParams *params, NetworkCallable *callable);

    // Aborts every running or queued request and waits until their workers are done.
    void shutdown();

Q_SIGNALS:
    void timeoutChanged();
    void retryChanged();
    void cacheDirChanged();
    void openLogChanged();

private:
    // Not default-constructible from outside: on Qt 6.4 the engine would then construct its
    // own instance instead of calling create(), and own it.
    friend class Singleton<Network>;
    Network();

    NetworkParams *make(int method, int type, const QString &url);
    QString ensureCacheDir() const;

    void runRequest(const std::shared_ptr<NetworkRun> &run);
    void runDownload(const std::shared_ptr<NetworkRun> &run);
    // Queues f for the GUI thread; it runs only if the callable still exists then.
    void deliver(const std::shared_ptr<NetworkRun> &run, std::function<void(NetworkCallable *)> f);
    void endRun(const std::shared_ptr<NetworkRun> &run);
    bool logEnabled(const RequestSpec &spec) const;
    int effectiveTimeout(const RequestSpec &spec) const;

    std::atomic<int> m_timeout{5000};
    std::atomic<int> m_retry{3};
    std::atomic<bool> m_openLog{false};
    mutable QMutex m_cacheDirMutex;
    QString m_cacheDir;
    QJSValue m_interceptor;

    QMutex m_runsMutex;
    QWaitCondition m_runsDone;
    std::set<std::shared_ptr<NetworkRun>> m_runs;
};
