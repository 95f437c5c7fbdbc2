#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class NetworkCallable;

// Everything a worker needs of one request, copied on the GUI thread when the request starts:
// a worker never reads the QML-side object, which may change or go away meanwhile.
struct RequestSpec
{
    enum Method { Get = 0, Head = 1, Post = 2, Put = 3, Patch = 4, Delete = 5 };
    enum BodyKind { NoBody = 0, Form = 1, JsonObject = 2, JsonArray = 3, Text = 4 };

    int method = Get;
    int type = Text;
    QString url;
    QString body;
    // QMap walks its keys in ascending UTF-16 order, which is the order requests are built in.
    QVariantMap query;
    QVariantMap header;
    QVariantMap param;
    QVariantMap file;
    int timeout = -1;
    int retry = -1;
    QVariant openLog;
    int cacheMode = 0;
    bool download = false;
    QString destPath;
    bool append = false;

    QString methodName() const;
    // SHA-256 hex of the compact JSON description of the request (the cache file's name).
    QString cacheKey() const;
};

// The download part of a request: where the reply goes and whether an interrupted transfer
// continues where it stopped.
class DownloadParam : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString destPath READ destPath CONSTANT)
    Q_PROPERTY(bool append READ append CONSTANT)

public:
    DownloadParam(const QString &destPath, bool append, QObject *parent)
        : QObject(parent), m_destPath(destPath), m_append(append) {}
    QString destPath() const { return m_destPath; }
    bool append() const { return m_append; }

private:
    QString m_destPath;
    bool m_append = false;
};

// One request under construction. Every setter returns the object itself so that calls chain
// from QML; go() hands a copy to a worker and returns at once.
class NetworkParams : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit NetworkParams(QObject *parent = nullptr);
    NetworkParams(int method, int type, const QString &url, QObject *parent);

    Q_INVOKABLE NetworkParams *addQuery(const QString &key, const QVariant &val);
    Q_INVOKABLE NetworkParams *addHeader(const QString &key, const QVariant &val);
    Q_INVOKABLE NetworkParams *add(const QString &key, const QVariant &val);
    Q_INVOKABLE NetworkParams *addFile(const QString &key, const QVariant &val);
    Q_INVOKABLE NetworkParams *setBody(const QString &body);
    Q_INVOKABLE NetworkParams *setTimeout(int timeout);
    Q_INVOKABLE NetworkParams *setRetry(int retry);
    Q_INVOKABLE NetworkParams *setCacheMode(int cacheMode);
    Q_INVOKABLE NetworkParams *toDownload(const QString &destPath, bool append = false);
    Q_INVOKABLE NetworkParams *bind(QObject *target);
    Q_INVOKABLE NetworkParams *openLog(const QVariant &open);
    Q_INVOKABLE void go(NetworkCallable *callable);

    // Read access for the client and native callers.
    const RequestSpec &spec() const { return m_spec; }
    DownloadParam *download() const { return m_download; }
    QObject *target() const { return m_target.data(); }
    bool isBound() const { return m_bound; }
    QString methodName() const { return m_spec.methodName(); }
    QString buildCacheKey() const { return snapshot().cacheKey(); }

    // A self-contained copy: script values turned into plain variants, the download part folded in.
    RequestSpec snapshot() const;

private:
    RequestSpec m_spec;
    DownloadParam *m_download = nullptr;
    QPointer<QObject> m_target;
    bool m_bound = false;
};
