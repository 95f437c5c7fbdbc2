#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Carries the outcome of one request to the GUI thread. The client only ever holds a guarded
// reference to it: deleting a callable while its request runs simply stops the deliveries.
class NetworkCallable : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit NetworkCallable(QObject *parent = nullptr) : QObject(parent) {}

Q_SIGNALS:
    void start();
    void finish();
    void error(int status, const QString &errorString, const QString &result);
    void success(const QString &result);
    void cache(const QString &result);
    void uploadProgress(qint64 sent, qint64 total);
    void downloadProgress(qint64 recv, qint64 total);
};
