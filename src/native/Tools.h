#pragma once

#include "Singleton.h"

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

// Stateless utilities the views cannot do by themselves: digests, Base64, files, cursor and
// screen queries, colour functions and platform queries.
class Tools : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    KELMOR_SINGLETON_FACTORY(Tools)

    // The backend base URL: the build's default, unless the environment variable
    // KELMOR_API_BASE_URL names another one for this run.
    Q_PROPERTY(QString apiBaseUrl READ apiBaseUrl CONSTANT)

public:
    // No default argument: a default-constructible class would make the engine build its own
    // instance on Qt 6.4 instead of asking create() for the process-wide one.
    explicit Tools(QObject *parent);

    QString apiBaseUrl() const;

    Q_INVOKABLE int qtMajor() const;
    Q_INVOKABLE int qtMinor() const;
    Q_INVOKABLE bool isMacos() const;
    Q_INVOKABLE bool isLinux() const;
    Q_INVOKABLE bool isWin() const;
    Q_INVOKABLE void clipText(const QString &text) const;
    Q_INVOKABLE QString uuid() const;
    Q_INVOKABLE QString readFile(const QString &fileName) const;
    Q_INVOKABLE void setQuitOnLastWindowClosed(bool val) const;
    Q_INVOKABLE void setOverrideCursor(int shape) const;
    Q_INVOKABLE void restoreOverrideCursor() const;
    Q_INVOKABLE QString html2PlantText(const QString &html) const;
    Q_INVOKABLE QString toLocalPath(const QUrl &url) const;
    // Scripts may call it without an object: that must not reach QObject::deleteLater.
    Q_INVOKABLE void deleteLater(QObject *object = nullptr) const;
    Q_INVOKABLE QString getFileNameByUrl(const QUrl &url) const;
    Q_INVOKABLE QRect getVirtualGeometry() const;
    Q_INVOKABLE QString getApplicationDirPath() const;
    Q_INVOKABLE QUrl getUrlByFilePath(const QString &path) const;
    Q_INVOKABLE QColor withOpacity(const QColor &color, double alpha) const;
    Q_INVOKABLE QString md5(const QString &text) const;
    Q_INVOKABLE QString sha256(const QString &text) const;
    Q_INVOKABLE QString toBase64(const QString &text) const;
    Q_INVOKABLE QString fromBase64(const QString &text) const;
    Q_INVOKABLE bool removeDir(const QString &dirPath) const;
    Q_INVOKABLE bool removeFile(const QString &filePath) const;
    Q_INVOKABLE void showFileInFolder(const QString &path) const;
    Q_INVOKABLE bool isSoftware() const;
    Q_INVOKABLE qint64 currentTimestamp() const;
    Q_INVOKABLE QPoint cursorPos() const;
    Q_INVOKABLE QIcon windowIcon() const;
    Q_INVOKABLE int cursorScreenIndex() const;
    Q_INVOKABLE int windowBuildNumber() const;
    Q_INVOKABLE bool isWindows11OrGreater() const;
    Q_INVOKABLE bool isWindows10OrGreater() const;
    Q_INVOKABLE QRect desktopAvailableGeometry(QWindow *window) const;
    Q_INVOKABLE QString getWallpaperFilePath() const;
    Q_INVOKABLE QColor imageMainColor(const QImage &image, double bright = 1.0) const;

    // The Windows shell call that shows a file selected in its folder; kept apart so that
    // its program and arguments can be checked on any platform.
    struct Command
    {
        QString program;
        QStringList arguments;
    };
    static Command explorerSelectCommand(const QString &path);

    // "CurrentBuildNumber" of the Windows registry; -1 where there is none (every other platform).
    static int readWindowsBuildNumber();

    // The build number cut-offs of the version checks.
    static bool buildIsWindows11(int buildNumber) { return buildNumber >= 22000; }
    static bool buildIsWindows10(int buildNumber) { return buildNumber >= 10240; }
};
