// kelmor-bench-scenario [--rounds N] [--scenarios weigh,receiving,...]
//
// Starts the program's root view twice as a child process: once as it is and once with the
// test camera (GST_PLUGIN_PATH at <build>/gst-plugins). In each child the home page is shown
// as after a sign-in; then, round after round, it switches to "库存" (a page that is neither
// measured one), lets the window settle, and chooses each measured scenario as a click on its
// card does (the scenario panel's optionClicked). The time from that call to the first frame
// swapped afterwards is one sample. Prints per scenario the first sample (the first showing,
// which also loads what that page needs for the first time) and the median of the others,
// and the ratio of each median to the one of "称重".
//
// Leaving a page is measured too: once the page has stood for a second (the camera, where
// there is one, running), "称重" is chosen ("库存" when leaving "称重" itself), and the longest
// the GUI thread then goes without running a 5 ms timer within the following second is one
// sample (the window can neither draw nor take input meanwhile). Printed per scenario as the
// median and the largest, with the ratio of the largest to the one of leaving "分拣", which
// makes the same page.
#include "Startup.h"
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

namespace {

const char *pageName(const QString &key)
{
    if (key == QLatin1String("weigh"))
        return "weightPage";
    if (key == QLatin1String("inventory"))
        return "stockPage";
    if (key == QLatin1String("pick"))
        return "pickPage";
    return "receivingPage";
}

using BenchSupport::median;

void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

int runChild(int argc, char **argv, int rounds, const QStringList &scenarios)
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    Kelmor::setApplicationIdentity();
    Kelmor::exitOnCreationFailure(engine, app);
    Kelmor::loadRoot(engine);
    if (engine.rootObjects().isEmpty())
        return 2;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window)
        return 2;
    QQmlExpression(qmlContext(window), window, QStringLiteral("Router.navigate('/home', {})")).evaluate();
    settle(1500);
    QObject *home = window->findChild<QObject *>(QStringLiteral("homePage"));
    QObject *panel = home ? home->findChild<QObject *>(QStringLiteral("scenarioPanel")) : nullptr;
    QObject *view = home ? home->findChild<QObject *>(QStringLiteral("scenarioView")) : nullptr;
    if (!panel || !view)
        return 3;

    // Swaps are reported by the render thread; the GUI thread only arms and reads the clock.
    QElapsedTimer clock;
    clock.start();
    std::atomic<bool> armed { false };
    std::atomic<qint64> swappedAt { -1 };
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        if (armed.exchange(false))
            swappedAt.store(clock.nsecsElapsed());
    }, Qt::DirectConnection);

    const auto choose = [&](const QString &key) -> double {
        swappedAt.store(-1);
        const qint64 clicked = clock.nsecsElapsed();
        QMetaObject::invokeMethod(panel, "optionClicked", Q_ARG(QString, key));
        auto *page = qvariant_cast<QQuickItem *>(view->property("item"));
        if (!page || page->objectName() != QLatin1String(pageName(key)))
            return -1;
        armed.store(true);
        window->update();
        QElapsedTimer waited;
        waited.start();
        while (swappedAt.load() < 0 && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        const qint64 at = swappedAt.load();
        return at < 0 ? -1 : double(at - clicked) / 1e6;
    };

    // The longest interval between runs of a 5 ms timer while `call` runs and in the time after.
    const auto longestStall = [](const auto &call, int windowMs) {
        QElapsedTimer since;
        since.start();
        qint64 last = since.nsecsElapsed();
        qint64 longest = 0;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(5);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = since.nsecsElapsed();
            longest = std::max(longest, now - last);
            last = now;
        });
        tick.start();
        call();
        while (since.elapsed() < windowMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return double(std::max(longest, since.nsecsElapsed() - last)) / 1e6;
    };

    for (int round = 0; round < rounds; ++round) {
        for (const QString &key : scenarios) {
            if (choose(QStringLiteral("inventory")) < 0)
                return 4;
            settle(400);
            const double ms = choose(key);
            if (ms < 0)
                return 5;
            std::printf("sample %s %.3f\n", qPrintable(key), ms);
            std::fflush(stdout);
            settle(1000); // the camera, where there is one, comes up after the first frame
            const QString next = key == QLatin1String("weigh") ? QStringLiteral("inventory") : QStringLiteral("weigh");
            const double stall = longestStall([&] {
                QMetaObject::invokeMethod(panel, "optionClicked", Q_ARG(QString, next));
            }, 1000);
            std::printf("leave %s %.3f\n", qPrintable(key), stall);
            std::fflush(stdout);
        }
    }
    return 0;
}

struct Result {
    QHash<QString, double> first;
    QHash<QString, QList<double>> rest;
    QHash<QString, QList<double>> leave;
};

bool runMode(const QString &self, bool camera, int rounds, const QStringList &scenarios, Result *out)
{
    QTemporaryDir home;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Settings of its own: no saved port, the home page starts on "称重".
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    if (!env.contains(QStringLiteral("DISPLAY")) && !env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QString plugins = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("gst-plugins"));
    if (camera)
        env.insert(QStringLiteral("GST_PLUGIN_PATH"), plugins);
    else
        env.remove(QStringLiteral("GST_PLUGIN_PATH"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(self, { QStringLiteral("--child"), QString::number(rounds), scenarios.join(QLatin1Char(',')) });
    if (!child.waitForFinished(600000) || child.exitCode() != 0) {
        std::fprintf(stderr, "bench-scenario: child ended with %d\n", child.exitCode());
        return false;
    }
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() != 3 || (f[0] != "sample" && f[0] != "leave"))
            continue;
        const QString key = QString::fromLatin1(f[1]);
        if (f[0] == "leave") {
            out->leave[key] << f[2].toDouble();
            continue;
        }
        if (!out->first.contains(key))
            out->first.insert(key, f[2].toDouble());
        else
            out->rest[key] << f[2].toDouble();
    }
    return true;
}

const char *label(const QString &key)
{
    if (key == QLatin1String("weigh"))
        return "称重";
    if (key == QLatin1String("pick"))
        return "分拣";
    return "验收";
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0)
        return runChild(argc, argv, std::max(1, std::atoi(argv[2])),
                        QString::fromLatin1(argv[3]).split(QLatin1Char(',')));

    QCoreApplication app(argc, argv);
    int rounds = 7;
    QStringList scenarios { QStringLiteral("weigh"), QStringLiteral("receiving"), QStringLiteral("pick") };
    const QStringList args = app.arguments();
    qsizetype at = args.indexOf(QStringLiteral("--rounds"));
    if (at >= 0 && at + 1 < args.size())
        rounds = std::max(2, args[at + 1].toInt());
    at = args.indexOf(QStringLiteral("--scenarios"));
    if (at >= 0 && at + 1 < args.size())
        scenarios = args[at + 1].split(QLatin1Char(','));
    if (!scenarios.contains(QStringLiteral("weigh")))
        scenarios.prepend(QStringLiteral("weigh"));

    std::printf("rounds: %d per mode; first showing, then the median of the other %d\n", rounds, rounds - 1);
    bool allWithin = true;
    for (const bool camera : { false, true }) {
        Result r;
        if (!runMode(app.applicationFilePath(), camera, rounds, scenarios, &r))
            return 1;
        const double base = median(r.rest.value(QStringLiteral("weigh")));
        std::printf("%s:\n", camera ? "with the test camera" : "without a camera");
        for (const QString &key : std::as_const(scenarios)) {
            const double m = median(r.rest.value(key));
            const double ratio = base > 0 ? m / base : 0;
            std::printf("  %s  first %.1f ms, median %.1f ms, ratio to 称重 %.2f\n",
                        label(key), r.first.value(key), m, ratio);
            if (key != QLatin1String("weigh") && ratio > 2.0)
                allWithin = false;
        }
        const auto largest = [](const QList<double> &values) {
            return values.isEmpty() ? 0.0 : *std::max_element(values.begin(), values.end());
        };
        const double leaveBase = largest(r.leave.value(QStringLiteral("pick")));
        for (const QString &key : std::as_const(scenarios)) {
            const QList<double> stalls = r.leave.value(key);
            std::printf("  leaving %s for %s: longest stall median %.1f ms, largest %.1f ms",
                        label(key), key == QLatin1String("weigh") ? "库存" : "称重", median(stalls), largest(stalls));
            if (leaveBase > 0)
                std::printf(", largest to leaving 分拣's %.2f", largest(stalls) / leaveBase);
            std::printf("\n");
        }
    }
    std::printf("target (every median at most 2 x 称重): %s\n", allWithin ? "met" : "NOT met");
    return allWithin ? 0 : 1;
}
