#pragma once

#include "Singleton.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Camera permission state. The platforms this program runs on need no run-time request,
// so a request is granted at once.
class AndroidPermissions : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    KELMOR_SINGLETON_FACTORY(AndroidPermissions)
    Q_PROPERTY(bool cameraGranted READ cameraGranted NOTIFY cameraGrantedChanged)

public:
    // No default argument: a default-constructible class would make the engine build its own
    // instance on Qt 6.4 instead of asking create() for the process-wide one.
    explicit AndroidPermissions(QObject *parent);

    bool cameraGranted() const { return m_cameraGranted; }
    void setCameraGranted(bool granted);

    Q_INVOKABLE void ensureCameraPermission();

signals:
    void cameraGrantedChanged();
    void cameraPermissionResult(bool granted, const QString &errorString);

private:
    bool m_cameraGranted = true;
};
