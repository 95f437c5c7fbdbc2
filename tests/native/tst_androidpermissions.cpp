/*
 * Checks that each camera permission request reports one result, whether the permission was held
 * already or had been withdrawn, and that the change signal follows real changes only. No event
 * loop runs between a call and its checks, so the signals must come from within the call.
 */
#include "AndroidPermissions.h"

#include <QSignalSpy>
#include <QtTest>

class TestAndroidPermissions : public QObject
{
    Q_OBJECT

private slots:
    void grantedAtOnceWhenAlreadyGranted()
    {
        AndroidPermissions permissions(nullptr);
        QVERIFY(permissions.cameraGranted());
        QSignalSpy changed(&permissions, &AndroidPermissions::cameraGrantedChanged);
        QSignalSpy result(&permissions, &AndroidPermissions::cameraPermissionResult);
        permissions.ensureCameraPermission();
        QCOMPARE(changed.count(), 0);
        QCOMPARE(result.count(), 1);
        QCOMPARE(result.at(0).at(0).toBool(), true);
        QCOMPARE(result.at(0).at(1).toString(), QString());
    }

    void requestGrantsAWithdrawnPermission()
    {
        AndroidPermissions permissions(nullptr);
        QSignalSpy changed(&permissions, &AndroidPermissions::cameraGrantedChanged);
        permissions.setCameraGranted(false);
        // Repeating the same value must emit nothing, so the count stays at one.
        permissions.setCameraGranted(false);
        QCOMPARE(changed.count(), 1);
        QSignalSpy result(&permissions, &AndroidPermissions::cameraPermissionResult);
        permissions.ensureCameraPermission();
        // One change for the withdrawal and one for the new grant.
        QCOMPARE(changed.count(), 2);
        QVERIFY(permissions.cameraGranted());
        QCOMPARE(result.count(), 1);
        QVERIFY(result.at(0).at(0).toBool());
    }
};

QTEST_GUILESS_MAIN(TestAndroidPermissions)
#include "tst_androidpermissions.moc"
