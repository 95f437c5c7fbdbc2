/*
 * Turns toolkit messages into single text lines, writes them to stdout or stderr and appends them
 * to a log file that is rotated by size. setup() fixes the level and the file path before it
 * installs the handler, then logs a header through that same handler. The file itself is opened by
 * the first line that needs it. Path, folder override and open file are shared under one mutex,
 * while level, failure flag and rotation size are atomics that the handler reads without it.
 */
#include "Log.h"

#include "Tools.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <memory>

namespace {

std::atomic<int> g_logLevel { 4 };
// Set when the log file cannot be opened; from then on lines go to the console alone, even after a
// change of folder.
std::atomic<bool> g_logError { false };
std::atomic<qint64> g_rotateSize { Log::kDefaultRotateSize };
// Neither atomic nor guarded by the mutex, so setup() must not be called from two threads at once.
bool g_setupDone = false;

QMutex g_logMutex;
// Guarded by g_logMutex.
QString g_app;
QString g_logDirOverride;
QString g_file_path;
std::unique_ptr<QFile> g_logFile;

constexpr int kFileNameLimit = 511;

// Severity order, 0 being the gravest. The enum's own values are not in this order, so they cannot
// be compared with the level directly.
int rankOf(QtMsgType type)
{
    switch (type) {
    case QtFatalMsg: return 0;
    case QtCriticalMsg: return 1;
    case QtWarningMsg: return 2;
    case QtInfoMsg: return 3;
    case QtDebugMsg: return 4;
    }
    return 4;
}

const char *nameOf(QtMsgType type)
{
    switch (type) {
    case QtFatalMsg: return "Fatal";
    case QtCriticalMsg: return "Critical";
    case QtWarningMsg: return "Warning";
    case QtInfoMsg: return "Info";
    case QtDebugMsg: return "Debug";
    }
    return "Debug";
}

QString logFolder(const QString &overrideDir)
{
    if (!overrideDir.isEmpty())
        return overrideDir;
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/log");
}

// The date is the one at the time of the call: a program running past midnight keeps its file
// until the path is worked out again.
QString fileNameFor(const QString &app)
{
    return QStringLiteral("%1_%2.log").arg(app, QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
}

QString sourceLocation(const QMessageLogContext &context)
{
    if (!context.file || !*context.file)
        return QString();
    QByteArray path(context.file);
    path = path.mid(path.lastIndexOf('/') + 1);
    path = path.mid(path.lastIndexOf('\\') + 1);
    path.truncate(kFileNameLimit);
    return QStringLiteral("[%1:%2]").arg(QString::fromLocal8Bit(path)).arg(context.line);
}

// Opens g_file_path for appending; on failure reports once and gives up on files for good.
bool openLogFile()
{
    auto file = std::make_unique<QFile>(g_file_path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        // The caller holds g_logMutex inside the message handler, so the failure goes straight to
        // stderr and not through the logging calls.
        const QByteArray message = "Can't open file to write: " + file->errorString().toLocal8Bit() + '\n';
        std::fwrite(message.constData(), 1, size_t(message.size()), stderr);
        std::fflush(stderr);
        g_logError = true;
        return false;
    }
    g_logFile = std::move(file);
    return true;
}

// Needs g_logMutex held and an open g_logFile; leaves the base name free for openLogFile(). The
// shift starts at the oldest file because rename() does not overwrite: .5 is deleted, .4 becomes
// .5, down to .1 becoming .2, then the current file becomes .1.
void rotate()
{
    g_logFile->close();
    g_logFile.reset();
    const QString base = QFileInfo(g_file_path).absoluteFilePath();
    QFile::remove(base + QStringLiteral(".5"));
    for (int i = 4; i >= 1; --i) {
        const QString from = base + QLatin1Char('.') + QString::number(i);
        if (QFile::exists(from))
            QFile::rename(from, base + QLatin1Char('.') + QString::number(i + 1));
    }
    QFile::rename(base, base + QStringLiteral(".1"));
}

void writeToFile(const QByteArray &line)
{
    QMutexLocker lock(&g_logMutex);
    // Checked again under the lock, since another thread may have failed to open the file after
    // messageHandler() looked.
    if (g_logError)
        return;
    if (!g_logFile && !openLogFile())
        return;
    // Measured before the write, so a file may pass the limit by one line. With the default of
    // 10485759, a file of 10485760 bytes is rotated.
    if (g_logFile->size() > g_rotateSize) {
        rotate();
        if (!openLogFile())
            return;
    }
    g_logFile->write(line);
    g_logFile->write("\n", 1);
    // A fatal message ends the process once the handler returns, so the line must not stay in the
    // buffer.
    g_logFile->flush();
}

// Call it with g_logMutex released, because the messages and currentFilePath() lock it. The lines
// rank as Info, so a level below 3 drops the header.
void writeHeader()
{
    const char *rule = "===================================================";
    qInfo() << rule;
    qInfo() << "[AppName]" << g_app;
    qInfo() << "[AppVersion]" << QCoreApplication::applicationVersion();
    qInfo() << "[AppPath]" << QCoreApplication::applicationFilePath();
    qInfo() << "[QtVersion]" << QT_VERSION_STR;
    qInfo() << "[ProcessId]" << QString::number(QCoreApplication::applicationPid());
    qInfo() << "[DeviceInfo]";
    qInfo() << "[DeviceId]" << QString::fromLatin1(QSysInfo::machineUniqueId());
    qInfo() << "[Manufacturer]" << Log::prettyProductInfoWrapper();
    qInfo() << "[CPU_ABI]" << QSysInfo::currentCpuArchitecture();
    qInfo() << "[LOG_LEVEL]" << g_logLevel.load();
    qInfo() << "[LOG_PATH]" << Log::currentFilePath();
    qInfo() << rule;
}

} // namespace

int Log::effectiveLevel(const QString &env, bool envSet, int level)
{
    if (!envSet)
        return level;
    bool ok = false;
    const int fromEnv = env.toInt(&ok, 10);
    if (!ok)
        return level;
    // Just the environment value is limited: "7" gives 4 and "-1" gives 0, while "abc" falls back
    // to the level passed in.
    return qBound(0, fromEnv, 4);
}

void Log::setup(const QString &appName, int level)
{
    if (appName.isEmpty())
        return;
    // Comes before the once-only check, so a later setup() call still changes the level but
    // neither the file nor the handler.
    g_logLevel = effectiveLevel(qEnvironmentVariable("KELMOR_LOG_LEVEL"),
                                qEnvironmentVariableIsSet("KELMOR_LOG_LEVEL"), level);
    if (g_setupDone)
        return;
    g_setupDone = true;
    {
        QMutexLocker lock(&g_logMutex);
        g_app = appName;
        const QString folder = logFolder(g_logDirOverride);
        QDir().mkpath(folder);
        g_file_path = QDir(folder).filePath(fileNameFor(g_app));
    }
    qInstallMessageHandler(&Log::messageHandler);
    writeHeader();
}

// May run before setup(), which works out the path again from the stored override. The folder is
// created between the two locked sections, so logging threads do not wait for it.
void Log::setLogDirectory(const QString &dir)
{
    QString app;
    {
        QMutexLocker lock(&g_logMutex);
        g_logDirOverride = dir;
        app = g_app;
    }
    const QString folder = logFolder(dir);
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(fileNameFor(app));
    QMutexLocker lock(&g_logMutex);
    g_file_path = path;
    if (g_logFile) {
        g_logFile->close();
        g_logFile.reset();
    }
}

QString Log::productNameForBuild(int buildNumber, const QString &fallback)
{
    if (buildNumber <= 0)
        return fallback;
    const QString build = QString::number(buildNumber);
    if (buildNumber < 9200)
        return QStringLiteral("Windows 7 build %1").arg(build);
    if (buildNumber < 10240)
        return QStringLiteral("Windows 8 build %1").arg(build);
    // Build 21999 still counts as Windows 10; 22000 is the first that counts as 11.
    if (buildNumber > 21999)
        return QStringLiteral("Windows 11 build %1").arg(build);
    return QStringLiteral("Windows 10 build %1").arg(build);
}

QString Log::prettyProductInfoWrapper()
{
    // The build number is -1 off Windows, which keeps the toolkit's own name.
    return productNameForBuild(Tools::readWindowsBuildNumber(), QSysInfo::prettyProductName());
}

void Log::messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (text == QLatin1String("Could not get the INetworkConnection instance for the adapter GUID."))
        return;
    // A message passes when its rank is at most the level: level 2 keeps warnings and drops Info,
    // whose rank is 3.
    if (g_logLevel < rankOf(type) || text.isEmpty())
        return;
    // One arg() call fills the places in a single pass, so a "%1" inside the message text is left
    // alone.
    const QString formatted = QStringLiteral("%1[%2]%3[%4]:%5")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss.zzz")),
                 QLatin1String(nameOf(type)), sourceLocation(context),
                 QString::number(reinterpret_cast<quintptr>(QThread::currentThreadId())), text);
    const QByteArray line = formatted.toLocal8Bit();
    FILE *console = (type == QtDebugMsg || type == QtInfoMsg) ? stdout : stderr;
    std::fwrite(line.constData(), 1, size_t(line.size()), console);
    std::fputc('\n', console);
    std::fflush(console);
    if (g_logError)
        return;
    writeToFile(line);
}

int Log::level()
{
    return g_logLevel;
}

QString Log::currentFilePath()
{
    QMutexLocker lock(&g_logMutex);
    return g_file_path;
}

void Log::setRotateSize(qint64 bytes)
{
    g_rotateSize = bytes;
}
