/*
 * Checks the log facility from its level rules down to the bytes it puts on disk. Pure functions
 * come first; then the cases walk one process-wide state forward: no setup, a directory alone, the
 * first setup with its header, a second setup, rotation, and at last a file that cannot be opened.
 * Most checks call the message handler directly and read the file back, so nothing depends on how
 * Qt routes a message. A case finds its own output by counting the lines before it acts and
 * looking at what follows.
 */
#include "Log.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <unistd.h>

namespace {

// A file that cannot be opened gives an empty list, so a missing log counts as 0 lines. Skipping
// empty parts keeps the final line break from adding an entry.
QStringList linesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromLocal8Bit(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

// The stamp expected in a log's file name: year, month and day as eight digits, in local time.
QString today()
{
    return QDate::currentDate().toString("yyyyMMdd");
}

// QMessageLogContext keeps the pointers it is given and copies no text, so file must outlive the
// context; the callers pass literals or null.
QMessageLogContext contextAt(const char *file, int line)
{
    return QMessageLogContext(file, line, "function", "default");
}

} // namespace

// The facility is process-wide and switched on once, so the cases run in this order and
// build on each other; the failed-open case goes last because it ends file logging for good.
class TestLog : public QObject
{
    Q_OBJECT

private:
    // Parent of every log directory used here; it goes with its contents when the test object is
    // destroyed.
    QTemporaryDir m_dir;
    QString m_logDir;

    // Asks the facility on each call, so the answer follows setLogDirectory(); a case that needs
    // one fixed path keeps a copy.
    QString logFile() const { return Log::currentFilePath(); }

private slots:
    void initTestCase()
    {
        m_logDir = m_dir.filePath("logs");
    }

    // The environment wins when its whole text is an int, and is then clamped to 0..4. Otherwise
    // the argument comes back as it was.
    void levelFromTheEnvironment_data()
    {
        QTest::addColumn<QString>("env");
        QTest::addColumn<bool>("set");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("expected");
        QTest::newRow("unset") << "" << false << 3 << 3;
        // Clamped from above, 9 to 4; the next row clamps from below, -3 to 0.
        QTest::newRow("above") << "9" << true << 3 << 4;
        QTest::newRow("below") << "-3" << true << 3 << 0;
        QTest::newRow("in range") << "2" << true << 4 << 2;
        QTest::newRow("letters") << "warn" << true << 3 << 3;
        QTest::newRow("empty") << "" << true << 1 << 1;
        QTest::newRow("partly digits") << "2x" << true << 1 << 1;
        // Overflow counts as unreadable, so the argument 1 stands; clamping would have given 4.
        QTest::newRow("too large for int") << "99999999999" << true << 1 << 1;
        // The clamp covers the environment value alone: 7 passes through although the highest
        // level is 4.
        QTest::newRow("argument out of range kept") << "" << false << 7 << 7;
    }

    void levelFromTheEnvironment()
    {
        QFETCH(QString, env);
        QFETCH(bool, set);
        QFETCH(int, level);
        QFETCH(int, expected);
        QCOMPARE(Log::effectiveLevel(env, set, level), expected);
    }

    void windowsProductNames_data()
    {
        QTest::addColumn<int>("build");
        QTest::addColumn<QString>("expected");
        // Builds of zero or below yield the fallback name. The last two rows pin the border: 21999
        // is still 10, 22000 is 11.
        QTest::newRow("none") << -1 << "Debian";
        QTest::newRow("zero") << 0 << "Debian";
        QTest::newRow("7") << 7601 << "Windows 7 build 7601";
        QTest::newRow("8") << 9200 << "Windows 8 build 9200";
        QTest::newRow("10") << 10240 << "Windows 10 build 10240";
        QTest::newRow("10 last") << 21999 << "Windows 10 build 21999";
        QTest::newRow("11") << 22000 << "Windows 11 build 22000";
    }

    void windowsProductNames()
    {
        QFETCH(int, build);
        QFETCH(QString, expected);
        QCOMPARE(Log::productNameForBuild(build, "Debian"), expected);
    }

    void offHerePrettyNameIsTheToolkits()
    {
#ifndef Q_OS_WIN
        QCOMPARE(Log::prettyProductInfoWrapper(), QSysInfo::prettyProductName());
#endif
    }

    void emptyNameDoesNothing()
    {
        // The environment says 1 and the argument 2, yet the level stays at 4: an empty name
        // returns before either takes effect.
        qputenv("KELMOR_LOG_LEVEL", "1");
        Log::setup(QString(), 2);
        qunsetenv("KELMOR_LOG_LEVEL");
        QCOMPARE(Log::level(), 4);
        QVERIFY(Log::currentFilePath().isEmpty());
        // Qt reports the current handler only as the return value of an install, so the default
        // goes in for a moment and the old one straight back.
        QtMessageHandler current = qInstallMessageHandler(nullptr);
        qInstallMessageHandler(current);
        QVERIFY(current != &Log::messageHandler);
    }

    void directoryBeforeSetupHasNoName()
    {
        // The directory is created at once, but the application name is still empty, which leaves
        // a file name that begins with the underscore.
        Log::setLogDirectory(m_logDir);
        QCOMPARE(QFileInfo(logFile()).fileName(), QStringLiteral("_%1.log").arg(today()));
        QVERIFY(QFileInfo(m_logDir).isDir());
        QtMessageHandler current = qInstallMessageHandler(nullptr);
        qInstallMessageHandler(current);
        QVERIFY(current != &Log::messageHandler);
    }

    void setupWritesTheHeader()
    {
        Log::setup("Kelmor", 4);
        QCOMPARE(Log::level(), 4);
        QtMessageHandler current = qInstallMessageHandler(nullptr);
        qInstallMessageHandler(current);
        QVERIFY(current == &Log::messageHandler);

        // setLogDirectory before setup chose the folder; the name is now known.
        const QString path = logFile();
        QCOMPARE(path, QDir(m_logDir).filePath(QStringLiteral("Kelmor_%1.log").arg(today())));
        const QStringList lines = linesOf(path);
        // Two rulers around eleven tagged lines.
        QCOMPARE(lines.size(), 13);
        // Beginnings only, because paths, device and processor values differ from machine to
        // machine.
        const QStringList tags { "===", "[AppName] \"Kelmor\"", "[AppVersion] \"\"", "[AppPath] \"",
                                 "[QtVersion] " QT_VERSION_STR, "[ProcessId] \"", "[DeviceInfo]",
                                 "[DeviceId] \"", "[Manufacturer] \"", "[CPU_ABI] \"", "[LOG_LEVEL] 4",
                                 "[LOG_PATH] \"" + path, "===" };
        for (int i = 0; i < lines.size(); ++i) {
            // Everything after the first "]:" is the message; the stamp, level and number brackets
            // stand before it.
            const QString text = lines.at(i).section("]:", 1);
            QVERIFY2(lines.at(i).contains("[Info]"), qPrintable(lines.at(i)));
            QVERIFY2(text.startsWith(tags.at(i)), qPrintable(lines.at(i)));
        }
        // The loop accepted any text starting with three signs; here the ruler's full length
        // counts.
        QCOMPARE(lines.first().section("]:", 1), QString(51, '='));
        QCOMPARE(lines.at(5).section("]:", 1), QStringLiteral("[ProcessId] \"%1\"").arg(getpid()));
        QCOMPARE(lines.at(6).section("]:", 1), QStringLiteral("[DeviceInfo]"));
    }

    void lineFormat()
    {
        const QString path = logFile();
        const int before = linesOf(path).size();
        // Both kinds of separator occur in one path, and the name starts after the last of either:
        // Home.qml.
        Log::messageHandler(QtWarningMsg, contextAt("C:\\src\\app/views/Home.qml", 73), "some text");
        Log::messageHandler(QtDebugMsg, contextAt("C:\\src\\app\\views\\Home.qml", 7), "back-slashes");
        // Without a source file the whole file and line bracket is left out, not written empty.
        Log::messageHandler(QtCriticalMsg, contextAt(nullptr, 0), "no source");
        const QStringList lines = linesOf(path).mid(before);
        QCOMPARE(lines.size(), 3);
        const QRegularExpression pattern(
                "^\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3}\\[Warning\\]\\[Home\\.qml:73\\]\\[\\d+\\]:some text$");
        QVERIFY2(pattern.match(lines.at(0)).hasMatch(), qPrintable(lines.at(0)));
        QVERIFY2(lines.at(1).contains("[Debug][Home.qml:7]["), qPrintable(lines.at(1)));
        QVERIFY2(QRegularExpression("\\[Critical\\]\\[\\d+\\]:no source$").match(lines.at(2)).hasMatch(),
                 qPrintable(lines.at(2)));
    }

    void adapterWarningAndEmptyTextAreDropped()
    {
        const QString path = logFile();
        const int before = linesOf(path).size();
        const auto ctx = contextAt(nullptr, 0);
        // The filter compares the whole text: with the final full stop the warning is dropped,
        // without it, as two calls below, it is written.
        Log::messageHandler(QtWarningMsg, ctx, "Could not get the INetworkConnection instance for the adapter GUID.");
        Log::messageHandler(QtWarningMsg, ctx, "");
        Log::messageHandler(QtWarningMsg, ctx, "Could not get the INetworkConnection instance for the adapter GUID");
        const QStringList lines = linesOf(path).mid(before);
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.at(0).endsWith("adapter GUID"));
    }

    void secondSetupOnlyChangesTheLevel()
    {
        const QString path = logFile();
        const int before = linesOf(path).size();
        // The new name is ignored: path and header stay as the first setup made them.
        Log::setup("Other", 2);
        QCOMPARE(Log::level(), 2);
        QCOMPARE(logFile(), path);
        const auto ctx = contextAt(nullptr, 0);
        Log::messageHandler(QtInfoMsg, ctx, "info is filtered");
        Log::messageHandler(QtDebugMsg, ctx, "debug is filtered");
        Log::messageHandler(QtWarningMsg, ctx, "warning passes");
        // Given straight to the handler, a fatal message is written and the call returns; level 2
        // lets warning and fatal through and holds back info and debug.
        Log::messageHandler(QtFatalMsg, ctx, "fatal passes");
        const QStringList lines = linesOf(path).mid(before);
        QCOMPARE(lines.size(), 2); // and no second header
        QVERIFY(lines.at(0).endsWith("warning passes"));
        QVERIFY(lines.at(1).contains("[Fatal]"));

        // A repeated setup reads the environment too: 9 becomes 4 and beats the argument 0. The
        // later cases then run at level 4.
        qputenv("KELMOR_LOG_LEVEL", "9");
        Log::setup("Other", 0);
        qunsetenv("KELMOR_LOG_LEVEL");
        QCOMPARE(Log::level(), 4);
    }

    void filesRotateAtTheSizeLimit()
    {
        const QString dir = m_dir.filePath("rotation");
        Log::setLogDirectory(dir);
        const QString path = QFileInfo(logFile()).absoluteFilePath();
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("Kelmor_%1.log").arg(today()));
        {
            // An old fifth file must give way when the chain moves up, or entry 2 would have no
            // place.
            QFile stale(path + ".5");
            QVERIFY(stale.open(QIODevice::WriteOnly));
            stale.write("stale\n");
        }
        Log::setRotateSize(100);
        const auto ctx = contextAt(nullptr, 0);
        // Each line is longer than the limit, so every line after the first rotates.
        for (int i = 1; i <= 7; ++i)
            Log::messageHandler(QtWarningMsg, ctx, QStringLiteral("entry %1 ").arg(i) + QString(80, 'x'));
        // The limit is shared by the whole process, and the next case relies on the default.
        Log::setRotateSize(Log::kDefaultRotateSize);

        // Seven entries leave 7 in the current file and 6, 5, 4, 3, 2 in .1 to .5; entry 1 and the
        // stale text have dropped off the end.
        QVERIFY(linesOf(path).at(0).contains("entry 7 "));
        for (int i = 1; i <= 5; ++i) {
            const QStringList lines = linesOf(path + '.' + QString::number(i));
            QCOMPARE(lines.size(), 1);
            QVERIFY2(lines.at(0).contains(QStringLiteral("entry %1 ").arg(7 - i)), qPrintable(lines.at(0)));
        }
        QVERIFY(!QFile::exists(path + ".6"));
    }

    void defaultLimitIsJustUnderTenMegabytes()
    {
        const QString dir = m_dir.filePath("big");
        Log::setLogDirectory(dir);
        const QString path = logFile();
        const auto ctx = contextAt(nullptr, 0);
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // 0x9fffff is 10485759 bytes. The size is compared before a line is written, so the
            // first message still lands here and pushes the file over; the second one rotates.
            QVERIFY(file.resize(0x9fffff)); // exactly at the limit: not rotated yet
        }
        Log::messageHandler(QtWarningMsg, ctx, "at the limit");
        QVERIFY(!QFile::exists(path + ".1"));
        Log::messageHandler(QtWarningMsg, ctx, "past the limit");
        QVERIFY(QFile::exists(path + ".1"));
        QCOMPARE(linesOf(path).size(), 1);
        QVERIFY(linesOf(path).at(0).endsWith("past the limit"));
        QFile::remove(path + ".1");
    }

    void unopenableFileStopsFileLogging()
    {
        // A folder where the file should be: opening fails once, then files are left alone.
        const QString dir = m_dir.filePath("blocked");
        Log::setLogDirectory(dir);
        const QString path = logFile();
        // The directory takes the very name of the log file, so it cannot be opened for writing.
        QVERIFY(QDir().mkpath(path));
        const auto ctx = contextAt(nullptr, 0);
        Log::messageHandler(QtWarningMsg, ctx, "cannot be written");
        // A usable directory does not bring file logging back; logFile() below already names the
        // new place, and nothing is there.
        Log::setLogDirectory(m_dir.filePath("later"));
        Log::messageHandler(QtWarningMsg, ctx, "nor later");
        QVERIFY(!QFile::exists(logFile()));
    }
};

QTEST_GUILESS_MAIN(TestLog)
#include "tst_log.moc"
