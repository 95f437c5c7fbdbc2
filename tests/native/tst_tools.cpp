/*
 * Exercises the Tools helpers: digests, colours, files, URLs, deferred deletion, platform queries
 * and the API address. Most tests call a plain Tools member and compare its answer with fixed
 * values, often fed row by row from a data function. The deletion tests go through the shared
 * instance instead, because there the point is which objects it refuses to delete. Tests that
 * change process-wide state, such as the working folder or the environment, put it back or clear
 * it themselves, since the tests share one process.
 */
#include "AndroidPermissions.h"
#include "Network.h"
#include "SettingsStore.h"
#include "Singleton.h"
#include "Tools.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A process singleton the module does not know of, made the way every native singleton is:
// the refusal must not depend on a list of known classes.
class LaterSingleton : public QObject
{
public:
    // The constructor is public so that the same class can be used both as a shared singleton and
    // as an ordinary object that may be deleted.
    explicit LaterSingleton(QObject *parent) : QObject(parent) {}
};

} // namespace

class TestTools : public QObject
{
    Q_OBJECT

private:
    // Separate from the shared instance that Tools::create returns, so these calls leave that one
    // alone.
    Tools tools { nullptr };

private slots:
    void digests_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("md5");
        QTest::addColumn<QString>("sha256");
        QTest::addColumn<QString>("base64");
        QTest::newRow("empty") << "" << "d41d8cd98f00b204e9800998ecf8427e"
                               << "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" << "";
        QTest::newRow("abc") << "abc" << "900150983cd24fb0d6963f7d28e17f72"
                             << "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" << "YWJj";
        // Non-ASCII text pins the encoding: the results are those of the UTF-8 bytes. The first
        // character is E4 B8 AD in UTF-8, which gives the leading 5Lit in Base64.
        QTest::newRow("chinese") << QStringLiteral("中文称重") << "b9202d5e5fcd44f5786eef519b765b7b"
                                 << "f803552c6a4b7c3306069e4e3681ac0c5639b96e5f3fc7e0a7090c19772aa785"
                                 << "5Lit5paH56ew6YeN";
    }

    void digests()
    {
        QFETCH(QString, text);
        QFETCH(QString, md5);
        QFETCH(QString, sha256);
        QFETCH(QString, base64);
        QCOMPARE(tools.md5(text), md5);
        QCOMPARE(tools.sha256(text), sha256);
        QCOMPARE(tools.toBase64(text), base64);
        QCOMPARE(tools.fromBase64(tools.toBase64(text)), text);
    }

    void fromBase64SkipsForeignCharacters()
    {
        // The asterisk and the newline are dropped before decoding, leaving 5Lit5paH: eight
        // characters, six bytes, two Chinese characters. A decoder that stopped at the first
        // foreign character would return only one.
        QCOMPARE(tools.fromBase64(QStringLiteral("5Lit*5p\naH")), QStringLiteral("中文"));
    }

    void uuidIsCompactLowerHexAndFresh()
    {
        const QString a = tools.uuid();
        // The pattern rules out the braces and hyphens that QUuid::toString adds by default, as
        // well as upper-case digits.
        QVERIFY2(QRegularExpression("^[0-9a-f]{32}$").match(a).hasMatch(), qPrintable(a));
        QVERIFY(a != tools.uuid());
    }

    void withOpacity_data()
    {
        QTest::addColumn<double>("alpha");
        QTest::addColumn<int>("expected");
        // 0.5 * 255 is 127.5, which must become 128; truncation would give 127.
        QTest::newRow("half") << 0.5 << 128;
        QTest::newRow("none") << 0.0 << 0;
        QTest::newRow("full") << 1.0 << 255;
        // This alpha scales back to 2.5. Rounding half to even would give 2, so the row tells the
        // two kinds of rounding apart.
        QTest::newRow("rounds half away") << (2.5 / 255.0) << 3;
    }

    void withOpacity()
    {
        QFETCH(double, alpha);
        QFETCH(int, expected);
        const QColor c = tools.withOpacity(QColor(255, 0, 0), alpha);
        QCOMPARE(c.alpha(), expected);
        QCOMPARE(c.red(), 255);
        QCOMPARE(c.green(), 0);
        QCOMPARE(c.blue(), 0);
    }

    void imageMainColor_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<double>("bright");
        QTest::addColumn<QColor>("expected");
        QImage one(1, 1, QImage::Format_RGB32);
        // The odd blue value shows the truncation: halved, 31 gives 15.5 and the expected channel
        // is 15, while 10 and 20 halve exactly.
        one.fill(QColor(10, 20, 31));
        QImage grey(5, 5, QImage::Format_RGB32);
        grey.fill(QColor(200, 200, 200));
        // Only (0,0) and (20,0) are sampled: red and blue average to purple.
        QImage strip(21, 1, QImage::Format_RGB32);
        // Green marks the pixels that must not be read: if one of them were sampled, the green
        // channel of the average would rise above 0.
        strip.fill(Qt::green);
        strip.setPixelColor(0, 0, QColor(255, 0, 0));
        strip.setPixelColor(20, 0, QColor(0, 0, 255));
        QTest::newRow("empty image") << QImage() << 1.0 << QColor();
        QTest::newRow("one pixel") << one << 1.0 << QColor(10, 20, 31);
        QTest::newRow("truncates") << one << 0.5 << QColor(5, 10, 15);
        // 200 * 2 is 400, so each channel has to be capped at 255 rather than wrap round.
        QTest::newRow("limited to 255") << grey << 2.0 << QColor(255, 255, 255);
        QTest::newRow("negative bright") << grey << -1.0 << QColor();
        // The mean of 255 and 0 is 127.5, and it too is cut down, to 127.
        QTest::newRow("grid of 20") << strip << 1.0 << QColor(127, 0, 127);
    }

    void imageMainColor()
    {
        QFETCH(QImage, image);
        QFETCH(double, bright);
        QFETCH(QColor, expected);
        const QColor c = tools.imageMainColor(image, bright);
        // An empty image and a negative brightness both yield an invalid colour. Validity is
        // compared first, and the channels matter only when a real colour is expected.
        QCOMPARE(c.isValid(), expected.isValid());
        if (expected.isValid())
            QCOMPARE(c, expected);
    }

    void files()
    {
        QTemporaryDir dir;
        QVERIFY(tools.readFile(dir.filePath("missing.txt")).isEmpty());
        {
            // The inner block closes the file, and so flushes it, before readFile opens it by
            // path.
            QFile f(dir.filePath("a.txt"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QStringLiteral("一\r\n二").toUtf8());
        }
        // The carriage return must survive: reading in text mode would turn the pair into a single
        // newline.
        QCOMPARE(tools.readFile(dir.filePath("a.txt")), QStringLiteral("一\r\n二"));
        QVERIFY(tools.removeFile(dir.filePath("a.txt")));
        // Removing a file that is no longer there reports failure, whereas removeDir further down
        // reports success for a folder that never existed.
        QVERIFY(!tools.removeFile(dir.filePath("a.txt")));

        QVERIFY(QDir(dir.path()).mkpath("tree/inner"));
        // The temporary QFile closes at the end of the statement and leaves an empty file behind,
        // so removeDir has to delete a nested tree that is not empty.
        QFile(dir.filePath("tree/inner/x")).open(QIODevice::WriteOnly);
        QVERIFY(tools.removeDir(dir.filePath("tree")));
        QVERIFY(!QFile::exists(dir.filePath("tree")));
        QVERIFY(tools.removeDir(dir.filePath("never-was")));
    }

    void removeDirRefusesAnEmptyPath()
    {
        // An empty path names the working folder: it must survive.
        QTemporaryDir dir;
        QFile(dir.filePath("keep")).open(QIODevice::WriteOnly);
        const QString previous = QDir::currentPath();
        // The temporary folder becomes the working folder, so if the refusal ever breaks, only
        // this folder is lost and not the one the tests were started from.
        QDir::setCurrent(dir.path());
        const bool removed = tools.removeDir(QString());
        // Restored before the checks, because a failing QVERIFY returns at once and would leave
        // later tests in a folder about to be deleted.
        QDir::setCurrent(previous);
        QVERIFY(!removed);
        QVERIFY(QFile::exists(dir.filePath("keep")));
    }

    void urls()
    {
        const QUrl local = tools.getUrlByFilePath("/tmp/some dir/photo.jpg");
        QCOMPARE(local, QUrl::fromLocalFile("/tmp/some dir/photo.jpg"));
        QCOMPARE(tools.toLocalPath(local), QStringLiteral("/tmp/some dir/photo.jpg"));
        QCOMPARE(tools.getFileNameByUrl(local), QStringLiteral("photo.jpg"));
        // Only file URLs have a local path; for other schemes both helpers return an empty string
        // instead of a piece of the URL.
        QVERIFY(tools.toLocalPath(QUrl("https://example.invalid/a.jpg")).isEmpty());
        QVERIFY(tools.getFileNameByUrl(QUrl("https://example.invalid/a.jpg")).isEmpty());
    }

    void deleteLaterSparesNullAndTheSingleton()
    {
        Tools *singleton = Tools::create(nullptr, nullptr);
        QPointer<Tools> guard(singleton);
        QPointer<QObject> victim(new QObject);
        singleton->deleteLater(nullptr);
        // Must be registered before the call that warns. It also makes the warning compulsory,
        // since QtTest fails a test whose expected message does not arrive.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Tools.deleteLater: refusing"));
        singleton->deleteLater(singleton);
        singleton->deleteLater(victim.data());
        // Deferred deletes wait for an event loop, and none runs inside the test function, so they
        // are delivered by hand. Without this the victim would still be alive at the check, and
        // the singleton's survival would prove nothing.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(victim.isNull());
        QVERIFY(!guard.isNull());
    }

    void deleteLaterSparesEverySharedSingleton_data()
    {
        QTest::addColumn<QObject *>("shared");
        QTest::newRow("Network") << static_cast<QObject *>(Network::create(nullptr, nullptr));
        QTest::newRow("SettingsStore") << static_cast<QObject *>(SettingsStore::create(nullptr, nullptr));
        QTest::newRow("AndroidPermissions") << static_cast<QObject *>(AndroidPermissions::create(nullptr, nullptr));
        QTest::newRow("Tools") << static_cast<QObject *>(Tools::create(nullptr, nullptr));
        // This instance comes straight from the Singleton template, so protection has to follow
        // from how the object was made and not from its class name.
        QTest::newRow("a singleton added later") << static_cast<QObject *>(Singleton<LaterSingleton>::getInstance());
    }

    void deleteLaterSparesEverySharedSingleton()
    {
        QFETCH(QObject *, shared);
        QPointer<QObject> guard(shared);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Tools.deleteLater: refusing"));
        Tools::create(nullptr, nullptr)->deleteLater(shared);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!guard.isNull());
        // An ordinary object of the same kind still goes.
        QPointer<QObject> plain(new LaterSingleton(nullptr));
        // The class is the same as in the last data row, but this object was made with new, so a
        // refusal based on type alone would fail here.
        Tools::create(nullptr, nullptr)->deleteLater(plain.data());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(plain.isNull());
    }

    void html()
    {
        QCOMPARE(tools.html2PlantText("<p>净重 <b>1.5</b> kg</p>"), QStringLiteral("净重 1.5 kg"));
    }

    void explorerCommandSelectsTheFile()
    {
        // The command is returned as data rather than started, so it can be checked on any
        // platform. Explorer wants backslashes, hence the converted path, and the select switch
        // stays an argument of its own.
        const Tools::Command c = Tools::explorerSelectCommand("C:/Users/op/Pictures/kelmor_capture_1.jpg");
        QCOMPARE(c.program, QStringLiteral("explorer.exe"));
        QCOMPARE(c.arguments, (QStringList { "/select,", "C:\\Users\\op\\Pictures\\kelmor_capture_1.jpg" }));
    }

    void windowsVersionCutOffs_data()
    {
        QTest::addColumn<int>("build");
        QTest::addColumn<bool>("win10");
        QTest::addColumn<bool>("win11");
        // -1 is what windowBuildNumber returns on Linux, so an unknown build must count as neither
        // version.
        QTest::newRow("none") << -1 << false << false;
        QTest::newRow("8.1") << 9600 << false << false;
        QTest::newRow("10 first") << 10240 << true << false;
        // The rows sit on both sides of the limit: 21999 is still only Windows 10, while 22000
        // satisfies both checks, because each one means "this version or later".
        QTest::newRow("10 last") << 21999 << true << false;
        QTest::newRow("11 first") << 22000 << true << true;
    }

    void windowsVersionCutOffs()
    {
        QFETCH(int, build);
        QFETCH(bool, win10);
        QFETCH(bool, win11);
        QCOMPARE(Tools::buildIsWindows10(build), win10);
        QCOMPARE(Tools::buildIsWindows11(build), win11);
    }

    void platformQueries()
    {
#ifdef Q_OS_LINUX
        QVERIFY(tools.isLinux());
        QVERIFY(!tools.isWin());
        QVERIFY(!tools.isMacos());
        QCOMPARE(tools.windowBuildNumber(), -1);
        // Asked twice, so that a remembered answer is checked as well as a freshly computed one.
        for (int i = 0; i < 2; ++i) {
            QVERIFY(!tools.isWindows10OrGreater());
            QVERIFY(!tools.isWindows11OrGreater());
        }
        QCOMPARE(tools.getWallpaperFilePath(), QString());
#endif
        // qVersion gives the version of the Qt library in use at run time, which may differ from
        // the one the test was compiled against.
        const QStringList version = QString::fromLatin1(qVersion()).split('.');
        QCOMPARE(tools.qtMajor(), version.at(0).toInt());
        QCOMPARE(tools.qtMinor(), version.at(1).toInt());
        QVERIFY(!tools.isSoftware());
        // The two clock readings are taken at slightly different moments, so up to five seconds,
        // in milliseconds, is tolerated.
        QVERIFY(qAbs(tools.currentTimestamp() - QDateTime::currentMSecsSinceEpoch()) < 5000);
        QCOMPARE(tools.cursorScreenIndex(), 0);
        QCOMPARE(tools.getApplicationDirPath(), QCoreApplication::applicationDirPath());
        QVERIFY(tools.windowIcon().isNull());
        QCOMPARE(tools.desktopAvailableGeometry(nullptr), QRect());
    }

    void apiBaseUrl()
    {
        // Cleared first so that a value inherited from the caller's environment cannot pass for
        // the built-in address.
        qunsetenv("KELMOR_API_BASE_URL");
        const QString builtIn = tools.apiBaseUrl();
        QVERIFY2(QRegularExpression("^https://[^/:]+:8001/v1$").match(builtIn).hasMatch(), qPrintable(builtIn));
        qputenv("KELMOR_API_BASE_URL", "http://127.0.0.1:5555/v1");
        QCOMPARE(tools.apiBaseUrl(), QStringLiteral("http://127.0.0.1:5555/v1"));
        qunsetenv("KELMOR_API_BASE_URL");
        // Falling back to the built-in address shows that the variable is looked up on each call
        // and not remembered from an earlier one.
        QCOMPARE(tools.apiBaseUrl(), builtIn);
    }
};

QTEST_MAIN(TestTools)
#include "tst_tools.moc"
