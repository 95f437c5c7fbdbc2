// kelmor-bench-console [--samples N] [--entry CHARS] [--shot FILE.png [--hold MS]]
//
// Loads two of the program's debug consoles in a 1280x720 window and times single entries
// (one serial line of CHARS characters, default 60) appended by the same call the views use:
// N appends to a log held at 10,000 characters and N to a log at its 200,000-character cap,
// interleaved in one run. Only the console being measured is shown, and it is shown the way
// the program shows it (hidden, then made visible), so that it places its panel and the panel
// is drawn at its real place and size; the bench checks that place before it measures.
// The log at the cap is filled once and then runs on, as over a streaming scale, so that its
// samples meet any cut of the log at the rate entries bring it. Each sample times the append
// call (the text's edit and layout) and the append with the frame it causes (scene-graph
// update and rendering). Prints the medians and their ratios (cap / short), and the entries
// at the cap that shortened the log. --shot saves the window with the full console shown, and
// --hold keeps it on screen that long afterwards (for a screenshot from outside).
#include "Startup.h"
#include "BenchSupport.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <cstdio>
#include <numeric>

namespace {

using BenchSupport::findNamed;
using BenchSupport::median;

int argValue(const QStringList &args, const QString &name, int fallback)
{
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? std::max(1, args[at + 1].toInt()) : fallback;
}

QString argText(const QStringList &args, const QString &name)
{
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args[at + 1] : QString();
}

double mean(const QList<double> &values)
{
    return values.isEmpty() ? 0 : std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Kelmor::setApplicationIdentity();
    const int samples = argValue(app.arguments(), QStringLiteral("--samples"), 400);
    const int entryChars = argValue(app.arguments(), QStringLiteral("--entry"), 60);
    const QString shot = argText(app.arguments(), QStringLiteral("--shot"));

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.loadData("import QtQuick\nimport Kelmor\n"
                    "Window { width: 1280; height: 720; visible: true; color: '#d8dde3'\n"
                    "  Debug { objectName: 'shortConsole'; anchors.fill: parent }\n"
                    "  Debug { objectName: 'fullConsole'; anchors.fill: parent } }\n");
    if (engine.rootObjects().isEmpty())
        return 2;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window)
        return 2;
    struct Console {
        QObject *root = nullptr;
        QQuickItem *panel = nullptr;
        QObject *area = nullptr;
    };
    auto consoleNamed = [&](const char *name) {
        Console c;
        c.root = findNamed(window->contentItem(), QString::fromLatin1(name));
        c.panel = qobject_cast<QQuickItem *>(findNamed(c.root, QStringLiteral("debugPanel")));
        c.area = findNamed(c.root, QStringLiteral("debugLogArea"));
        return c;
    };
    const Console shortLog = consoleNamed("shortConsole");
    const Console fullLog = consoleNamed("fullConsole");
    if (!shortLog.panel || !shortLog.area || !fullLog.panel || !fullLog.area) {
        std::fprintf(stderr, "the console's panel or text area was not found\n");
        return 2;
    }

    int swaps = 0;
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&swaps] { ++swaps; });
    // Waits for the next frame (after a change: an unchanged window may draw none), then
    // lets the window idle briefly so that nothing queued by the change falls into a sample.
    auto settle = [&](int swapsBefore) {
        QElapsedTimer t;
        t.start();
        const int until = swapsBefore + 1;
        window->requestUpdate();
        while (swaps < until && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        BenchSupport::wait(50);
        return swaps >= until;
    };
    // Shows one console as the program does (a hidden console made visible) and hides the
    // other; waits until the shown one's panel is drawn.
    auto show = [&](const Console &on, const Console &off) {
        const int before = swaps;
        off.root->setProperty("visible", false);
        on.root->setProperty("visible", true);
        QElapsedTimer t;
        t.start();
        while (!on.panel->isVisible() && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return on.panel->isVisible() && settle(before);
    };

    // Appends one entry and waits for the frame that shows it; returns the milliseconds of
    // the call alone and of the call with its frame.
    struct Cost {
        double call = 0;
        double withFrame = 0;
    };
    auto appendAndShow = [&](const Console &c, const QString &entry) {
        QElapsedTimer t;
        const int before = swaps;
        t.start();
        QMetaObject::invokeMethod(c.root, "append", Q_ARG(QVariant, entry));
        Cost cost;
        cost.call = double(t.nsecsElapsed()) / 1e6;
        window->requestUpdate();
        while (swaps == before && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        cost.withFrame = double(t.nsecsElapsed()) / 1e6;
        return cost;
    };
    // Every entry is numbered (same length throughout), each log on its own, so that a
    // screenshot tells the newest.
    auto numbered = [entryChars](qint64 number) {
        const QString head = QStringLiteral("[SerialPort RX] TEXT %1 ").arg(number, 8, 10, QLatin1Char('0'));
        return head + QString(std::max(0, entryChars - int(head.size())), QLatin1Char('7'));
    };
    qint64 shortEntries = 0, fullEntries = 0;
    const int entryLength = int(numbered(0).size());
    auto length = [](const Console &c) { return c.area->property("length").toInt(); };
    // Entries as the scale sends them, one line each, until the log holds `chars`.
    auto fillTo = [&](const Console &c, int chars) {
        QMetaObject::invokeMethod(c.root, "clear");
        while (length(c) < chars)
            QMetaObject::invokeMethod(c.root, "append", Q_ARG(QVariant, numbered(++shortEntries)));
    };
    // Entries until the first one that does not lengthen the log: it is then at its cap.
    auto fillToTheCap = [&](const Console &c) {
        QMetaObject::invokeMethod(c.root, "clear");
        for (int before = -1; length(c) > before;) {
            before = length(c);
            QMetaObject::invokeMethod(c.root, "append", Q_ARG(QVariant, numbered(++fullEntries)));
        }
    };

    BenchSupport::wait(300);
    if (!show(fullLog, shortLog)) {
        std::fprintf(stderr, "the console's panel was not drawn\n");
        return 2;
    }
    const QRectF placed(fullLog.panel->x(), fullLog.panel->y(), fullLog.panel->width(), fullLog.panel->height());
    std::printf("panel shown at x %g, y %g, %g x %g in a %d x %d window\n", placed.x(), placed.y(), placed.width(),
                placed.height(), window->width(), window->height());
    if (placed != QRectF(456, 72, 800, 400)) {
        std::fprintf(stderr, "the panel is not at its place for a 1280x720 window (456, 72, 800 x 400)\n");
        return 2;
    }
    fillToTheCap(fullLog);
    const int cap = length(fullLog);

    QList<double> shortCall, fullCall, shortFrame, fullFrame, cutFrame;
    int lowest = cap;
    const int rounds = 10;
    const int perRound = std::max(1, samples / rounds);
    for (int round = 0; round < rounds; ++round) {
        // The short log grows by one entry per sample: keep it near 10,000 characters.
        if (!show(shortLog, fullLog)) {
            std::fprintf(stderr, "the short log's console was not drawn\n");
            return 3;
        }
        const int before = swaps;
        fillTo(shortLog, 10000);
        settle(before);
        for (int i = 0; i < perRound; ++i) {
            const Cost c = appendAndShow(shortLog, numbered(++shortEntries));
            shortCall << c.call;
            shortFrame << c.withFrame;
        }
        if (!show(fullLog, shortLog)) {
            std::fprintf(stderr, "the full log's console was not drawn\n");
            return 3;
        }
        for (int i = 0; i < perRound; ++i) {
            const int before = length(fullLog);
            const Cost c = appendAndShow(fullLog, numbered(++fullEntries));
            fullCall << c.call;
            fullFrame << c.withFrame;
            if (length(fullLog) <= before)
                cutFrame << c.withFrame;
            lowest = std::min(lowest, length(fullLog));
        }
    }
    const double s = median(shortCall), f = median(fullCall);
    const double sf = median(shortFrame), ff = median(fullFrame);
    std::printf("entry: %d characters, %lld samples each, interleaved in %d rounds\n", entryLength,
                static_cast<long long>(shortCall.size()), rounds);
    std::printf("log at the cap: %d characters when first reached, %d to %d while measured\n", cap, lowest,
                std::max(cap, length(fullLog)));
    std::printf("append call, log at 10,000 characters: median %.3f ms\n", s);
    std::printf("append call, log at its 200,000-character cap: median %.3f ms\n", f);
    std::printf("ratio cap/short (append): %.2f\n", f / s);
    std::printf("append and its frame, log at 10,000 characters: median %.3f ms, mean %.3f ms\n", sf, mean(shortFrame));
    std::printf("append and its frame, log at its cap: median %.3f ms, mean %.3f ms\n", ff, mean(fullFrame));
    std::printf("ratio cap/short (append and frame): %.2f\n", ff / sf);
    std::printf("entries at the cap that shortened the log: %lld of %lld, median with frame %.3f ms\n",
                static_cast<long long>(cutFrame.size()), static_cast<long long>(fullFrame.size()), median(cutFrame));

    if (!shot.isEmpty()) {
        const qint64 newest = fullEntries;
        if (!window->grabWindow().save(shot)) {
            std::fprintf(stderr, "could not save %s\n", qPrintable(shot));
            return 4;
        }
        std::printf("window saved to %s (newest entry: number %08lld)\n", qPrintable(shot), static_cast<long long>(newest));
        std::fflush(stdout);
        BenchSupport::wait(argValue(app.arguments(), QStringLiteral("--hold"), 1));
    }
    return 0;
}
