// kelmor-bench-startup [--runs N]
//
// Starts itself N times as "home" (the program's own start-up, then the home page as after a
// sign-in) and N times as "bare" (one empty 1280x720 Qt Quick window), alternating, and
// takes from each child the time from its start to the first frame and its resident memory
// at that frame. Prints the medians and the ratios home/bare.
#include "Startup.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

qint64 monotonicNs()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

qint64 residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Reports the first frame the window shows once `ready` holds, then ends the child.
void reportFirstFrame(QQuickWindow *window, std::function<bool()> ready)
{
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [window, ready] {
        if (!ready())
            return;
        std::printf("frame %lld rss %lld\n", monotonicNs(), residentKb());
        std::fflush(stdout);
        QObject::disconnect(window, &QQuickWindow::frameSwapped, window, nullptr);
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    });
}

int runChild(int argc, char **argv, bool home)
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    if (home) {
        Kelmor::setApplicationIdentity();
        Kelmor::exitOnCreationFailure(engine, app);
        Kelmor::loadRoot(engine);
    } else {
        engine.loadData("import QtQuick\nWindow { width: 1280; height: 720; visible: true }\n");
    }
    if (engine.rootObjects().isEmpty())
        return 2;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window)
        return 2;
    if (home) {
        // As the sign-in page does after a successful sign-in.
        QQmlExpression(qmlContext(window), window, QStringLiteral("Router.navigate('/home', {})")).evaluate();
        QObject *stack = window->findChild<QObject *>(QStringLiteral("stack"));
        reportFirstFrame(window, [stack] {
            auto *page = stack ? qvariant_cast<QObject *>(stack->property("currentItem")) : nullptr;
            return page && page->objectName() == QLatin1String("homePage");
        });
    } else {
        reportFirstFrame(window, [] { return true; });
    }
    QTimer::singleShot(60000, &app, [] { QCoreApplication::exit(3); });
    return app.exec();
}

struct Sample {
    double ms = 0;
    double rssMb = 0;
};

bool runOnce(const QString &self, const QString &mode, const QString &configHome, Sample *out)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A settings folder of its own: no saved port, no saved scenario, nothing of the user's.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    if (!env.contains(QStringLiteral("DISPLAY")) && !env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const qint64 started = monotonicNs();
    child.start(self, { QStringLiteral("--child"), mode });
    if (!child.waitForFinished(90000) || child.exitCode() != 0)
        return false;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() == 4 && f[0] == "frame") {
            out->ms = double(f[1].toLongLong() - started) / 1e6;
            out->rssMb = double(f[3].toLongLong()) / 1024.0;
            return true;
        }
    }
    return false;
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    const qsizetype n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0)
        return runChild(argc, argv, std::strcmp(argv[2], "home") == 0);

    QCoreApplication app(argc, argv);
    int runs = 5;
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--runs"));
    if (at >= 0 && at + 1 < args.size())
        runs = std::max(1, args[at + 1].toInt());

    QTemporaryDir config;
    QList<double> homeMs, homeRss, bareMs, bareRss;
    for (int i = 0; i < runs; ++i) {
        Sample home, bare;
        if (!runOnce(app.applicationFilePath(), QStringLiteral("bare"), config.path(), &bare)
            || !runOnce(app.applicationFilePath(), QStringLiteral("home"), config.path(), &home)) {
            std::fprintf(stderr, "bench-startup: a child did not reach its first frame\n");
            return 1;
        }
        bareMs << bare.ms;
        bareRss << bare.rssMb;
        homeMs << home.ms;
        homeRss << home.rssMb;
    }
    const double hm = median(homeMs), bm = median(bareMs), hr = median(homeRss), br = median(bareRss);
    std::printf("runs: %d each (medians)\n", runs);
    std::printf("first frame: home page %.0f ms, bare window %.0f ms, ratio %.2f\n", hm, bm, hm / bm);
    std::printf("resident memory: home page %.1f MB, bare window %.1f MB, ratio %.2f\n", hr, br, hr / br);
    return 0;
}
