#include <QCameraDevice>
#include <QMediaDevices>
#include <QSignalSpy>
#include <QVideoFrame>
#include <QVideoSink>
#include <QtTest>

#include "CameraSession.h"
#include "Watchdog.h"

// The camera session against the project's test camera (ctest sets GST_PLUGIN_PATH at its
// plugin); without a camera every test is skipped.
class TestCameraSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QMediaDevices::videoInputs().isEmpty())
            QSKIP("needs the test camera");
    }

    void cleanup()
    {
        QVERIFY(CameraSession::waitForDroppedSessions(10000));
        QCOMPARE(CameraSession::sessionsAlive(), 0);
    }

    void framesReachTheVideoSink()
    {
        CameraSession session;
        QVideoSink display;
        QSignalSpy frames(&display, &QVideoSink::videoFrameChanged);
        QSignalSpy running(&session, &CameraSession::runningChanged);
        QSet<QThread *> deliveredOn;
        connect(&display, &QVideoSink::videoFrameChanged, this, [&deliveredOn] { deliveredOn.insert(QThread::currentThread()); },
                Qt::DirectConnection);
        session.setVideoSink(&display);
        session.setWanted(true);
        QVERIFY(session.isLive());
        QVERIFY(session.isRunning());
        QCOMPARE(running.count(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(frames.count() >= 3, 10000);
        const QVideoFrame frame = display.videoFrame();
        QVERIFY(frame.isValid());
        QVERIFY(!frame.size().isEmpty());
        // Handed to the picture on the GUI thread only.
        QCOMPARE(deliveredOn, QSet<QThread *> { QThread::currentThread() });

        // Another picture takes the frames from now on.
        QVideoSink other;
        QSignalSpy otherFrames(&other, &QVideoSink::videoFrameChanged);
        session.setVideoSink(&other);
        QTRY_VERIFY(otherFrames.count() >= 2);
        const qsizetype before = frames.count();
        QTest::qWait(200);
        QCOMPARE(frames.count(), before);
    }

    void cameraActiveIsTheCamerasOwn()
    {
        CameraSession session;
        session.setCameraActive(false);
        session.setWanted(true);
        QVERIFY(session.isLive());
        QVERIFY(!session.isRunning());
        QSignalSpy running(&session, &CameraSession::runningChanged);
        session.setCameraActive(true);
        QVERIFY(session.isRunning());
        QCOMPARE(running.count(), 1);
        session.setWanted(false);
        QVERIFY(!session.isLive());
        QVERIFY(!session.isRunning());
        QCOMPARE(running.count(), 2);
    }

    // Dropped while its camera starts, a session stays until its frames pass, then goes;
    // dropped once they have, it goes at once.
    void droppedWhileStartingGoesOnceFramesPass()
    {
        Watchdog dog(30000);
        {
            CameraSession session;
            session.setWanted(true);
            QCOMPARE(CameraSession::sessionsAlive(), 1);
        }
        QCOMPARE(CameraSession::sessionsAlive(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(CameraSession::sessionsAlive(), 0, 10000);

        CameraSession session;
        QVideoSink display;
        QSignalSpy frames(&display, &QVideoSink::videoFrameChanged);
        session.setVideoSink(&display);
        session.setWanted(true);
        QTRY_VERIFY_WITH_TIMEOUT(frames.count() >= 3, 10000);
        session.setWanted(false);
        QCOMPARE(CameraSession::sessionsAlive(), 0);
        QVERIFY(!session.isLive());
        const qsizetype after = frames.count();
        QTest::qWait(200);
        QCOMPARE(frames.count(), after);
    }

    void captureToFile()
    {
        CameraSession session;
        QCOMPARE(session.captureToFile(QDir::temp().filePath(QStringLiteral("never.jpg"))), -1);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QSignalSpy saved(&session, &CameraSession::imageSaved);
        session.setWanted(true);
        QVERIFY(session.captureToFile(folder.filePath(QStringLiteral("a.jpg"))) > 0);
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 1, 10000);
        QCOMPARE(saved.at(0).at(1).toString(), folder.filePath(QStringLiteral("a.jpg")));
        QVERIFY(QFileInfo(folder.filePath(QStringLiteral("a.jpg"))).size() > 0);

        // A capture the framework refuses reports its own words.
        QSignalSpy refused(&session, &CameraSession::imageErrorOccurred);
        session.captureToFile(folder.filePath(QStringLiteral("b.jpg")));
        session.captureToFile(folder.filePath(QStringLiteral("c.jpg")));
        QTRY_VERIFY_WITH_TIMEOUT(saved.count() + refused.count() >= 3, 10000);
        for (const QList<QVariant> &error : std::as_const(refused))
            QVERIFY(!error.at(2).toString().isEmpty());
    }
};

QTEST_MAIN(TestCameraSession)
#include "tst_camerasession.moc"
