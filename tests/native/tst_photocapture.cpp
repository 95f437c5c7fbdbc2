#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMediaDevices>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QRandomGenerator>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "CameraSession.h"
#include "TestSupport.h"
#include "Watchdog.h"

#include <sys/stat.h>

#include <memory>

// Skips the test outside the camera stress run.
#define SKIP_UNLESS_STRESS_RUN()                                            \
    do {                                                                    \
        if (!withCamera() || !stressRun())                                  \
            QSKIP("runs in the camera stress run");                        \
    } while (false)

// Skips the test where there is no camera, else waits until the panel's camera runs.
#define WAIT_FOR_CAMERA()                                                   \
    do {                                                                    \
        if (!withCamera())                                                  \
            QSKIP("needs the test camera");                                \
        QTRY_VERIFY_WITH_TIMEOUT(running(), 15000);                         \
    } while (false)

// The photo capture panel against a camera: ctest runs this once with the project's test
// camera (KELMOR_TEST_CAMERA=1, GST_PLUGIN_PATH at its plugin), once with no camera at all, and
// its long runs with the camera once more (KELMOR_CAMERA_STRESS=1).
class TestPhotoCapture : public QObject
{
    Q_OBJECT

    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
    QObject *m_panel = nullptr;

    static bool withCamera() { return qEnvironmentVariable("KELMOR_TEST_CAMERA") == QLatin1String("1"); }
    // The long runs against the camera have a ctest entry of their own.
    static bool stressRun() { return qEnvironmentVariable("KELMOR_CAMERA_STRESS") == QLatin1String("1"); }

    static QString captureFolder()
    {
        return QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation)).filePath(QStringLiteral("kelmor-captures"));
    }

    QQuickItem *item(const char *name)
    {
        return m_window ? m_window->findChild<QQuickItem *>(QString::fromLatin1(name)) : nullptr;
    }

    void click(const char *name)
    {
        QQuickItem *target = item(name);
        QVERIFY2(target, name);
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }

    bool running() const { return m_panel && m_panel->property("_cameraRunning").toBool(); }
    bool showsPhoto() const { return m_panel && m_panel->property("hasCapturedPhoto").toBool(); }
    QString statusText() const { return m_panel ? m_panel->property("cameraStatusText").toString() : QString(); }
    QString photoPath() const { return m_panel ? m_panel->property("capturedPhotoUrl").toUrl().toLocalFile() : QString(); }

    QStringList photosOnDisk() const
    {
        return QDir(captureFolder()).entryList({ QStringLiteral("*") }, QDir::Files | QDir::System | QDir::Hidden);
    }

    // Processes events for the time given, telling the watchdog that the GUI thread moves.
    static void spin(Watchdog &dog, int ms)
    {
        QElapsedTimer clock;
        clock.start();
        do {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            dog.kick();
        } while (clock.elapsed() < ms);
    }

    // A seed from the environment repeats a run; otherwise each run draws its own.
    static quint32 stressSeed()
    {
        bool ok = false;
        const quint32 seed = qEnvironmentVariable("KELMOR_STRESS_SEED").toUInt(&ok);
        return ok ? seed : QRandomGenerator::global()->generate();
    }

private slots:
    void initTestCase()
    {
        // The camera framework starts once per process and reports then that this machine has
        // no sound server; that belongs to no test.
        QMediaDevices devices;
    }

    void init()
    {
        // Any warning of the panel fails the test. Taken out: the capture framework's notice
        // that the offscreen platform has no graphics device and frames are converted on the
        // processor instead.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("^(?!.*No RHI backend\\. Using CPU conversion\\.)")));
        QDir(captureFolder()).removeRecursively();
        QFile::remove(captureFolder());
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        m_engine->loadData("import QtQuick\nimport Kelmor\n"
                           "Window { width: 820; height: 340; visible: true\n"
                           "  PhotoCapture { objectName: \"panel\"; anchors.fill: parent; anchors.margins: 10 } }\n");
        QVERIFY(!m_engine->rootObjects().isEmpty());
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
        QVERIFY(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        m_panel = item("panel");
        QVERIFY(m_panel);
    }

    void cleanup()
    {
        m_panel = nullptr;
        m_window = nullptr;
        m_engine.reset();
        QDir(captureFolder()).removeRecursively();
        QFile::remove(captureFolder());
    }

    void withoutCameraNothingRunsOrIsWritten()
    {
        if (withCamera())
            QSKIP("runs where there is no camera");
        QTest::qWait(1500);
        QVERIFY(!running());
        QVERIFY(!item("captureButton")->isEnabled());
        QVERIFY(!item("clearButton")->isEnabled());
        QVERIFY(item("cameraNotice")->isVisible());
        click("captureButton");
        QTest::qWait(300);
        QCOMPARE(statusText(), QString());
        QVERIFY(!showsPhoto());
        QVERIFY(!QFileInfo::exists(captureFolder()));
    }

    void captureWritesAPrivateJpeg()
    {
        WAIT_FOR_CAMERA();
        QVERIFY(item("captureButton")->isEnabled());
        QVERIFY(!item("clearButton")->isEnabled());
        QVERIFY(!item("cameraNotice")->isVisible());
        QCOMPARE(item("modeText")->property("text").toString(), QStringLiteral("摄像头预览"));

        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        click("captureButton");
        QTRY_VERIFY_WITH_TIMEOUT(showsPhoto(), 10000);
        const qint64 after = QDateTime::currentMSecsSinceEpoch();

        const QString path = photoPath();
        const QFileInfo info(path);
        QCOMPARE(info.absolutePath(), QFileInfo(captureFolder()).absoluteFilePath());
        const QRegularExpressionMatch name = QRegularExpression(QStringLiteral("^kelmor_capture_(\\d{13})\\.jpg$")).match(info.fileName());
        QVERIFY2(name.hasMatch(), qPrintable(info.fileName()));
        const qint64 stamp = name.captured(1).toLongLong();
        QVERIFY(stamp >= before && stamp <= after);

        QImageReader reader(path);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        QVERIFY(image.width() >= 320 && image.height() >= 240);

        struct stat st {};
        QCOMPARE(::lstat(QFile::encodeName(captureFolder()).constData(), &st), 0);
        QVERIFY(S_ISDIR(st.st_mode));
        QCOMPARE(st.st_mode & 0777, mode_t(0700));

        QCOMPARE(item("modeText")->property("text").toString(), QStringLiteral("静态照片"));
        QCOMPARE(item("captureButton")->property("text").toString(), QStringLiteral("重拍"));
        QVERIFY(item("clearButton")->isEnabled());
        QVERIFY(item("capturedPhoto")->isVisible());
        QTRY_COMPARE(item("capturedPhoto")->property("status").toInt(), 1); // Image.Ready
        QCOMPARE(statusText(), QString());

        // "清除" goes back to the live picture; the file stays.
        click("clearButton");
        QVERIFY(!showsPhoto());
        QCOMPARE(item("modeText")->property("text").toString(), QStringLiteral("摄像头预览"));
        QVERIFY(item("livePicture")->isVisible());
        QVERIFY(QFileInfo::exists(path));
        QVERIFY(running());
    }

    // The temporary folder as the platform names it is a file URL, with escapes for these
    // characters.
    void captureIntoFoldersWithUnusualCharacters()
    {
        WAIT_FOR_CAMERA();
        QTemporaryDir parent;
        QVERIFY(parent.isValid());
        const QByteArray savedTemp = qgetenv("TMPDIR");
        const auto restoreTemp = qScopeGuard([&savedTemp] { qputenv("TMPDIR", savedTemp); });
        const QStringList names { QStringLiteral("a#b"), QStringLiteral("a%b"), QStringLiteral("a%23b"),
                                  QStringLiteral("a b"), QStringLiteral("照片目录"), QStringLiteral("临时 #1 100%") };
        for (const QString &name : names) {
            const QString base = parent.filePath(name);
            QVERIFY(QDir().mkpath(base));
            qputenv("TMPDIR", QFile::encodeName(base));
            QCOMPARE(captureFolder(), QDir(base).filePath(QStringLiteral("kelmor-captures")));

            click("captureButton");
            QTRY_VERIFY_WITH_TIMEOUT(showsPhoto() || !statusText().isEmpty(), 10000);
            QCOMPARE(statusText(), QString());
            QVERIFY2(showsPhoto(), qPrintable(name));
            const QFileInfo info(photoPath());
            QCOMPARE(info.absolutePath(), captureFolder());
            QVERIFY(info.isFile());
            QCOMPARE(photosOnDisk(), QStringList { info.fileName() });
            // The photo shown is that file.
            QTRY_COMPARE(item("capturedPhoto")->property("status").toInt(), 1); // Image.Ready
            click("clearButton");
            QVERIFY(!showsPhoto());
        }
    }

    void retakeShowsTheNewPhoto()
    {
        WAIT_FOR_CAMERA();
        click("captureButton");
        QTRY_VERIFY_WITH_TIMEOUT(showsPhoto(), 10000);
        const QString first = photoPath();
        QTest::qWait(5); // a later millisecond, a new name
        click("captureButton"); // "重拍"
        QVERIFY(!showsPhoto()); // live at once
        QTRY_VERIFY_WITH_TIMEOUT(showsPhoto(), 10000);
        QVERIFY(photoPath() != first);
        QVERIFY(QFileInfo::exists(first));
        QCOMPARE(photosOnDisk().size(), 2);
    }

    void twoCapturesInFlight()
    {
        WAIT_FOR_CAMERA();
        QVERIFY(QMetaObject::invokeMethod(m_panel, "capturePhoto"));
        QTest::qWait(2);
        QVERIFY(QMetaObject::invokeMethod(m_panel, "capturePhoto"));
        // The framework refuses a request at once, in its own words, when it is still waiting
        // for a frame for the first one; the status line shows them until a photo is saved.
        const QString refusal = statusText();
        QTRY_VERIFY_WITH_TIMEOUT(showsPhoto(), 10000);
        QTest::qWait(1500); // a second save, if it was accepted, arrives too
        const QStringList files = photosOnDisk();
        QVERIFY(files.size() == 1 || files.size() == 2);
        // The photo shown is the latest one saved.
        QCOMPARE(QFileInfo(photoPath()).fileName(), files.last());
        QCOMPARE(statusText(), QString());
        if (!refusal.isEmpty()) {
            QCOMPARE(files.size(), 1);
            return;
        }
        if (files.size() == 1) {
            // Qt 6.4 drops an accepted request that comes between the first one's frame and its
            // save (the save clears what lets the next frame through): no photo, no error. The
            // panel still captures after it.
            const QString shown = photoPath();
            QTest::qWait(2);
            click("captureButton");
            QTRY_VERIFY_WITH_TIMEOUT(showsPhoto() && photoPath() != shown, 10000);
        }
    }

    void clearWhileSavingStillShowsThePhoto()
    {
        WAIT_FOR_CAMERA();
        QVERIFY(QMetaObject::invokeMethod(m_panel, "capturePhoto"));
        QVERIFY(QMetaObject::invokeMethod(m_panel, "_clearPressed"));
        QVERIFY(!showsPhoto());
        QTRY_VERIFY_WITH_TIMEOUT(showsPhoto(), 10000);
        QVERIFY(QFileInfo::exists(photoPath()));
    }

    // The panel, and the receiving page around it, go at any moment: while the camera is looked
    // for, while it starts and while it runs. Qt's camera pipeline can hang for good when a
    // session goes at a bad moment, and hold the GUI thread for up to a second when it goes
    // while a frame waits for the GUI; the watchdog ends the run on a hang, and no single
    // teardown may hold the GUI thread for long.
    void goesAtAnyMoment_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("fromCameraStart"); // the delay counts from the camera's start
        QTest::addColumn<int>("maxDelayMs");
        QTest::addColumn<int>("cycles");
        QTest::newRow("panel, any time after it is made") << QStringLiteral("PhotoCapture") << false << 450 << 40;
        QTest::newRow("panel, as its camera starts") << QStringLiteral("PhotoCapture") << true << 60 << 250;
        QTest::newRow("receiving page, as its camera starts") << QStringLiteral("Receiving") << true << 60 << 60;
    }

    void goesAtAnyMoment()
    {
        SKIP_UNLESS_STRESS_RUN();
        QFETCH(QString, type);
        QFETCH(bool, fromCameraStart);
        QFETCH(int, maxDelayMs);
        QFETCH(int, cycles);
        delete m_panel; // only the panels made here
        m_panel = nullptr;

        QQmlComponent component(m_engine.get());
        component.setData(QStringLiteral("import QtQuick\nimport Kelmor\n"
                                         "Loader { anchors.fill: parent; active: false; sourceComponent: %1 { } }\n")
                                  .arg(type).toUtf8(), QUrl());
        std::unique_ptr<QObject> made(component.create());
        QVERIFY2(made, qPrintable(component.errorString()));
        auto *loader = qobject_cast<QQuickItem *>(made.get());
        loader->setParentItem(m_window->contentItem());

        const quint32 seed = stressSeed();
        QRandomGenerator random(seed);
        Watchdog dog(30000);
        qint64 longest = 0;
        int longestAt = -1;
        for (int i = 0; i < cycles; ++i) {
            dog.setStep(QStringLiteral("%1, cycle %2 of %3 (seed %4): made").arg(type).arg(i).arg(cycles).arg(seed).toUtf8());
            loader->setProperty("active", true);
            if (fromCameraStart) {
                QObject *item = qvariant_cast<QObject *>(loader->property("item"));
                QVERIFY(item);
                QObject *panel = type == QLatin1String("Receiving") ? item->findChild<QObject *>(QStringLiteral("photoCapture")) : item;
                QVERIFY(panel);
                QElapsedTimer started;
                started.start();
                while (!panel->property("_cameraRunning").toBool()) {
                    QVERIFY2(started.elapsed() < 15000, "the camera did not start");
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
                    dog.kick();
                }
            }
            const int delay = int(random.bounded(maxDelayMs + 1));
            spin(dog, delay);
            dog.setStep(QStringLiteral("%1, cycle %2 of %3 (seed %4): going %5 ms after %6").arg(type).arg(i).arg(cycles)
                                .arg(seed).arg(delay).arg(fromCameraStart ? "the camera's start" : "it was made").toUtf8());
            QElapsedTimer teardown;
            teardown.start();
            loader->setProperty("active", false);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (teardown.elapsed() > longest) {
                longest = teardown.elapsed();
                longestAt = i;
            }
            spin(dog, 2);
        }
        dog.setStep("the sessions dropped while starting are torn down");
        QVERIFY(CameraSession::waitForDroppedSessions(10000));
        QCOMPARE(CameraSession::sessionsAlive(), 0);
        qInfo().noquote() << QStringLiteral("%1 teardowns, the longest %2 ms (cycle %3), seed %4")
                                     .arg(cycles).arg(longest).arg(longestAt).arg(seed);
        QVERIFY2(longest < 250, qPrintable(QStringLiteral("a teardown held the GUI thread %1 ms").arg(longest)));
    }

    // Captures one after the other, each shown before the next: none may hold the GUI thread.
    void capturesInARow()
    {
        SKIP_UNLESS_STRESS_RUN();
        WAIT_FOR_CAMERA();
        Watchdog dog(30000);
        QSet<QString> paths;
        for (int i = 0; i < 12; ++i) {
            dog.setStep(QStringLiteral("capture %1").arg(i).toUtf8());
            click("captureButton");
            QTRY_VERIFY_WITH_TIMEOUT(showsPhoto() || !statusText().isEmpty(), 10000);
            QCOMPARE(statusText(), QString());
            QVERIFY(QFileInfo(photoPath()).isFile());
            paths.insert(photoPath());
            QTRY_COMPARE(item("capturedPhoto")->property("status").toInt(), 1); // Image.Ready
            click("clearButton");
            QVERIFY(!showsPhoto());
            QTest::qWait(2); // a later millisecond, a new name
        }
        QCOMPARE(paths.size(), 12);
        QCOMPARE(photosOnDisk().size(), 12);
    }

    // A program that quits with the panel up ends, whatever its camera is doing then.
    void quitsWithThePanelUp_data()
    {
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<bool>("fromCameraStart");
        for (const int delay : { 0, 3, 8, 15, 30, 60 })
            QTest::addRow("%d ms after the camera's start", delay) << delay << true;
        QTest::newRow("before the camera is looked for") << 0 << false;
        QTest::newRow("while it runs") << 1500 << true;
    }

    void quitsWithThePanelUp()
    {
        SKIP_UNLESS_STRESS_RUN();
        QFETCH(int, delayMs);
        QFETCH(bool, fromCameraStart);
        QByteArray out;
        QByteArray err;
        const int code = TestSupport::runProgram(TestSupport::buildDir() + QStringLiteral("/kelmor_photocapture_quit_probe"),
                                                 { QString::number(delayMs), fromCameraStart ? QStringLiteral("start") : QStringLiteral("made") },
                                                 QString(), 30000, &out, &err);
        QVERIFY2(code == 0, err.constData());
        QCOMPARE(out.trimmed(), QByteArray("quit"));
    }

    void plantedLinkIsRefused()
    {
        WAIT_FOR_CAMERA();
        QTemporaryDir elsewhere;
        QVERIFY(QFile::link(elsewhere.path(), captureFolder()));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("照片目录不可用")));
        click("captureButton");
        QCOMPARE(statusText(), QStringLiteral("照片目录不可用"));
        QVERIFY(item("statusLine")->isVisible());
        QTest::qWait(1500);
        QVERIFY(!showsPhoto());
        QVERIFY(QDir(elsewhere.path()).isEmpty());
        QVERIFY(QFileInfo(captureFolder()).isSymLink());
    }
};

QTEST_MAIN(TestPhotoCapture)
#include "tst_photocapture.moc"
