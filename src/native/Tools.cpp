/*
 * Gives QML one object for small jobs that need C++: text digests and encodings, file access,
 * cursor and screen queries, and platform checks. Nearly every method answers from a single Qt or
 * system call and returns at once, and failures come back as empty values, false or -1 instead of
 * errors. The object itself holds no data; the only values kept between calls are the cached
 * answers of the two Windows version checks, which both start from the registry build number.
 * Deletion requests from scripts pass through a guard that spares shared objects.
 */
#include "Tools.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QCursor>
#include <QDebug>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QProcess>
#include <QQuickWindow>
#include <QScreen>
#include <QSettings>
#include <QTextDocument>
#include <QUuid>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <optional>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

KELMOR_SINGLETON_DEFINE(Tools)

#ifndef KELMOR_DEFAULT_API_BASE_URL
#define KELMOR_DEFAULT_API_BASE_URL "https://api.kelmor.local:8001/v1"
#endif

namespace {

// Cuts one dot-separated field out of the version of the Qt library in use at run time. With
// "6.5.3", index 0 gives 6 and index 1 gives 5; a missing or non-numeric field gives 0.
int versionPart(int index)
{
    bool ok = false;
    const int value = QString::fromLatin1(qVersion()).section(QLatin1Char('.'), index, index).toInt(&ok);
    return ok ? value : 0;
}

} // namespace

Tools::Tools(QObject *parent)
    : QObject(parent)
{
}

QString Tools::apiBaseUrl() const
{
    const QString fromEnvironment = qEnvironmentVariable("KELMOR_API_BASE_URL");
    // A variable that is set but empty counts as unset.
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QStringLiteral(KELMOR_DEFAULT_API_BASE_URL);
}

int Tools::qtMajor() const
{
    return versionPart(0);
}

int Tools::qtMinor() const
{
    return versionPart(1);
}

bool Tools::isMacos() const
{
#ifdef Q_OS_MACOS
    return true;
#else
    return false;
#endif
}

bool Tools::isLinux() const
{
#ifdef Q_OS_LINUX
    return true;
#else
    return false;
#endif
}

bool Tools::isWin() const
{
#ifdef Q_OS_WIN
    return true;
#else
    return false;
#endif
}

void Tools::clipText(const QString &text) const
{
    // Writes the ordinary clipboard only, so an X11 primary selection stays as it is.
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text, QClipboard::Clipboard);
}

QString Tools::uuid() const
{
    // Id128 gives 32 hexadecimal digits without braces or hyphens.
    return QUuid::createUuid().toString(QUuid::Id128);
}

QString Tools::readFile(const QString &fileName) const
{
    QFile file(fileName);
    // A file that cannot be opened reads as empty text, so callers cannot tell it from an empty
    // file.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

void Tools::setQuitOnLastWindowClosed(bool val) const
{
    QGuiApplication::setQuitOnLastWindowClosed(val);
}

void Tools::setOverrideCursor(int shape) const
{
    // Qt stacks override cursors: each call here needs its own restoreOverrideCursor() before the
    // earlier cursor shows again.
    QGuiApplication::setOverrideCursor(QCursor(static_cast<Qt::CursorShape>(shape)));
}

void Tools::restoreOverrideCursor() const
{
    QGuiApplication::restoreOverrideCursor();
}

QString Tools::html2PlantText(const QString &html) const
{
    QTextDocument document;
    // Parsing as a document drops the tags and decodes entities, so "<b>a&amp;b</b>" becomes
    // "a&b".
    document.setHtml(html);
    return document.toPlainText();
}

QString Tools::toLocalPath(const QUrl &url) const
{
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

void Tools::deleteLater(QObject *object) const
{
    // Scripts hand in objects they got from anywhere; the process-wide singletons (this one
    // included) are shared by every engine and must survive.
    if (!object)
        return;
    if (object == this || isProcessSingleton(object)) {
        qWarning().noquote() << "[Kelmor] Tools.deleteLater: refusing to delete the shared" << object->metaObject()->className();
        return;
    }
    // Runs QObject's own slot, not this class's method of the same name. The object goes once
    // control is back in the event loop, so the calling script can still finish with it.
    object->deleteLater();
}

QString Tools::getFileNameByUrl(const QUrl &url) const
{
    return url.isLocalFile() ? QFileInfo(url.toLocalFile()).fileName() : QString();
}

QRect Tools::getVirtualGeometry() const
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Covers all screens of the virtual desktop together, so its origin can be negative when a
    // screen lies left of or above the primary one.
    return screen ? screen->virtualGeometry() : QRect();
}

QString Tools::getApplicationDirPath() const
{
    return QCoreApplication::applicationDirPath();
}

QUrl Tools::getUrlByFilePath(const QString &path) const
{
    return QUrl::fromLocalFile(path);
}

QColor Tools::withOpacity(const QColor &color, double alpha) const
{
    // Scales 0..1 to a byte with rounding: 0.5 gives 127.5, rounded to 128 (0x80). That byte then
    // replaces the colour's own alpha, while red, green and blue keep their bits.
    const auto alphaByte = static_cast<QRgb>(std::lround(alpha * 255.0)) & 0xffu;
    return QColor::fromRgba((color.rgba() & 0x00ffffffu) | (alphaByte << 24));
}

QString Tools::md5(const QString &text) const
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString Tools::sha256(const QString &text) const
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString Tools::toBase64(const QString &text) const
{
    return QString::fromLatin1(text.toUtf8().toBase64());
}

QString Tools::fromBase64(const QString &text) const
{
    // The lenient decoder skips characters outside the alphabet.
    return QString::fromUtf8(QByteArray::fromBase64(text.toUtf8()));
}

bool Tools::removeDir(const QString &dirPath) const
{
    // An empty path would name the working folder.
    if (dirPath.isEmpty())
        return false;
    // One entry that cannot be removed makes the result false, though others may already be gone
    // by then.
    return QDir(dirPath).removeRecursively();
}

bool Tools::removeFile(const QString &filePath) const
{
    return QFile::remove(filePath);
}

Tools::Command Tools::explorerSelectCommand(const QString &path)
{
    QString nativePath = path;
    // Explorer expects backslashes: "C:/a/b.txt" becomes "C:\a\b.txt".
    nativePath.replace(QLatin1Char('/'), QLatin1Char('\\'));
    // The switch and the path are separate arguments, so a path with blanks is quoted by itself
    // and the switch stays bare.
    return { QStringLiteral("explorer.exe"), { QStringLiteral("/select,"), nativePath } };
}

void Tools::showFileInFolder(const QString &path) const
{
#ifdef Q_OS_WIN
    const Command command = explorerSelectCommand(path);
    QProcess::startDetached(command.program, command.arguments);
#else
    // No portable way to select a file: open its folder with the desktop's handler.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
#endif
}

bool Tools::isSoftware() const
{
    return QQuickWindow::sceneGraphBackend() == QLatin1String("software");
}

qint64 Tools::currentTimestamp() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

QPoint Tools::cursorPos() const
{
    return QCursor::pos();
}

QIcon Tools::windowIcon() const
{
    return QGuiApplication::windowIcon();
}

int Tools::cursorScreenIndex() const
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    // With one screen or none the answer is 0 without asking for the cursor.
    if (screens.size() <= 1)
        return 0;
    const QPoint pos = QCursor::pos();
    for (int i = 0; i < screens.size(); ++i) {
        if (screens.at(i)->geometry().contains(pos))
            return i;
    }
    // The cursor can lie in no screen's rectangle, for example in a gap between screens; the first
    // screen then stands for it.
    return 0;
}

int Tools::windowBuildNumber() const
{
    return readWindowsBuildNumber();
}

int Tools::readWindowsBuildNumber()
{
#ifdef Q_OS_WIN
    const QSettings registry(
        QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion"),
        QSettings::NativeFormat);
    if (!registry.contains(QStringLiteral("CurrentBuildNumber")))
        return -1;
    // The registry holds the number as text. Text that is no number gives 0, which, like -1, lies
    // below both version cut-offs.
    return registry.value(QStringLiteral("CurrentBuildNumber")).toInt();
#else
    return -1;
#endif
}

bool Tools::isWindows11OrGreater() const
{
    // Filled by the first call and kept for the life of the process, so the registry is read once
    // here. Build 19045 passes the Windows 10 check but not this one.
    static std::optional<bool> cached;
    if (!cached)
        cached = buildIsWindows11(windowBuildNumber());
    return *cached;
}

bool Tools::isWindows10OrGreater() const
{
    static std::optional<bool> cached;
    if (!cached)
        cached = buildIsWindows10(windowBuildNumber());
    return *cached;
}

QRect Tools::desktopAvailableGeometry(QWindow *window) const
{
    if (!window || !window->screen())
        return QRect();
    return window->screen()->availableGeometry();
}

QString Tools::getWallpaperFilePath() const
{
#ifdef Q_OS_WIN
    wchar_t buffer[MAX_PATH] = {};
    if (SystemParametersInfoW(SPI_GETDESKWALLPAPER, MAX_PATH, buffer, 0))
        return QString::fromWCharArray(buffer);
    return QString();
#else
    return QString();
#endif
}

QColor Tools::imageMainColor(const QImage &image, double bright) const
{
    // Samples every 20th pixel in both directions: a 100 x 50 image gives 5 x 3 = 15 samples.
    constexpr int step = 20;
    qint64 count = 0;
    qint64 sums[3] = { 0, 0, 0 };
    for (int x = 0; x < image.width(); x += step) {
        for (int y = 0; y < image.height(); y += step) {
            if (!image.valid(x, y))
                continue;
            const QRgb pixel = image.pixel(x, y);
            sums[0] += qRed(pixel);
            sums[1] += qGreen(pixel);
            sums[2] += qBlue(pixel);
            ++count;
        }
    }
    // No samples has no average: an invalid colour, like a negative component.
    if (count == 0)
        return QColor();
    int components[3];
    for (int i = 0; i < 3; ++i) {
        // Averages and brightens in one step: a mean of 200 with bright 1.5 gives 300, capped at
        // 255 below. A value such as -0.5 still passes, since it truncates to 0.
        const double scaled = static_cast<double>(sums[i]) * bright / static_cast<double>(count);
        if (!(scaled > -1.0)) // negative after truncation, or not a number
            return QColor();
        components[i] = static_cast<int>(std::min(255.0, scaled));
    }
    return QColor(components[0], components[1], components[2]);
}
