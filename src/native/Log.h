#pragma once

#include <QString>
#include <QtGlobal>

class QMessageLogContext;

// A message handler for the toolkit's message channels: filters by level, echoes to the
// console and appends to a size-rotated file under the per-user data folder, after a
// header describing program and machine. Start-up leaves it off; one setup() call turns it on.
class Log
{
public:
    Log() = delete;

    // Switches the facility on. An empty name does nothing at all. KELMOR_LOG_LEVEL, when it
    // holds a decimal integer, replaces the level (limited to 0..4).
    static void setup(const QString &appName, int level);
    // Chooses another log folder; the next written message opens the new file.
    static void setLogDirectory(const QString &dir);
    // The operating system as the header describes it.
    static QString prettyProductInfoWrapper();

    static void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &text);

    // The level in force after `level` was asked for with the environment value `env`.
    static int effectiveLevel(const QString &env, bool envSet, int level);
    // The Windows product name for a build number, or `fallback` when it is not above 0.
    static QString productNameForBuild(int buildNumber, const QString &fallback);

    static int level();
    static QString currentFilePath();

    // Files larger than this are rotated before the next line. Changeable for tests.
    static constexpr qint64 kDefaultRotateSize = 0x9fffff;
    static void setRotateSize(qint64 bytes);
};
