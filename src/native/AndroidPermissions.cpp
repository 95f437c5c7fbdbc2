/*
 * Reports each camera request as granted, after updating the flag, so listeners of the result
 * signal already read the new state.
 */
#include "AndroidPermissions.h"

KELMOR_SINGLETON_DEFINE(AndroidPermissions)

AndroidPermissions::AndroidPermissions(QObject *parent)
    : QObject(parent)
{
}

void AndroidPermissions::setCameraGranted(bool granted)
{
    if (m_cameraGranted == granted)
        return;
    m_cameraGranted = granted;
    emit cameraGrantedChanged();
}

void AndroidPermissions::ensureCameraPermission()
{
    setCameraGranted(true);
    emit cameraPermissionResult(true, QString());
}
