// kelmor-bench-console [--samples N] [--entry CHARS]
//
// Loads the program's debug console in a 1280x720 window, shows it, and times single
// entries (one serial line of CHARS characters, default 60) appended by the same call the
// views use: N appends with the log held at 10,000 characters and N with it at its
// 200,000-character cap, interleaved in one run. Each sample times the append call (the
// text's edit and layout) and the append with the frame it causes (scene-graph update and
// rendering). Prints the medians and their ratios (cap / short).
#include "Startup.h"
#include "BenchSupport.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

using BenchSupport::median;

int argValue(const QStringList &args, const QString &name, int fallback)
{
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? std::max(1, args[at + 1].toInt()) : fallback;
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Kelmor::setApplicationIdentity();
    const int samples = argValue(app.arguments(), QStringLiteral("--samples"), 200);
    const int entryChars = argValue(app.arguments(), QStringLiteral("--entry"), 60);

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.loadData("import QtQuick\nimport Kelmor\n"
                    "Window { width: 1280; height: 720; visible: true\n"
                    "  Debug { objectName: 'console'; anchors.fill: parent; visible: true } }\n");
    if (engine.rootObjects().isEmpty())
        return 2;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    QObject *console = window ? window->findChild<QObject *>(QStringLiteral("console")) : nullptr;
    QObject *area = console ? console->findChild<QObject *>(QStringLiteral("debugLogArea")) : nullptr;
    if (!area)
        return 2;

    bool swapped = false;
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&swapped] { swapped = true; });
    // Appends one entry and waits for the frame that shows it; returns the milliseconds of
    // the call alone and of the call with its frame.
    struct Cost {
        double call = 0;
        double withFrame = 0;
    };
    auto appendAndShow = [&](const QString &entry) {
        QElapsedTimer t;
        swapped = false;
        t.start();
        QMetaObject::invokeMethod(console, "append", Q_ARG(QVariant, entry));
        Cost cost;
        cost.call = double(t.nsecsElapsed()) / 1e6;
        window->requestUpdate();
        while (!swapped && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        cost.withFrame = double(t.nsecsElapsed()) / 1e6;
        return cost;
    };
    const QString line = QStringLiteral("[SerialPort RX] TEXT ") + QString(std::max(0, entryChars - 21), QLatin1Char('7'));
    auto fillTo = [&](int chars) {
        QMetaObject::invokeMethod(console, "clear");
        const QString block = (line + QLatin1Char('\n')).repeated(std::max(1, chars / int(line.size() + 1)));
        QMetaObject::invokeMethod(console, "append", Q_ARG(QVariant, block));
        while (area->property("length").toInt() < chars)
            QMetaObject::invokeMethod(console, "append", Q_ARG(QVariant, line));
        appendAndShow(line);
    };

    // Let the window settle and the console place its panel.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

    QList<double> shortLog, fullLog, shortFrame, fullFrame;
    const int rounds = 10;
    const int perRound = std::max(1, samples / rounds);
    for (int round = 0; round < rounds; ++round) {
        // The short log grows by one entry per sample: keep it near 10,000 characters.
        fillTo(10000);
        for (int i = 0; i < perRound; ++i) {
            const Cost c = appendAndShow(line);
            shortLog << c.call;
            shortFrame << c.withFrame;
        }
        fillTo(200000);
        for (int i = 0; i < perRound; ++i) {
            const Cost c = appendAndShow(line);
            fullLog << c.call;
            fullFrame << c.withFrame;
        }
    }
    const double s = median(shortLog), f = median(fullLog);
    const double sf = median(shortFrame), ff = median(fullFrame);
    std::printf("entry: %d characters, %lld samples each, interleaved in %d rounds\n", int(line.size()),
                static_cast<long long>(shortLog.size()), rounds);
    std::printf("append call, log at 10,000 characters: median %.3f ms\n", s);
    std::printf("append call, log at 200,000 characters (the cap): median %.3f ms\n", f);
    std::printf("ratio cap/short (append): %.2f\n", f / s);
    std::printf("append and its frame, log at 10,000 characters: median %.3f ms\n", sf);
    std::printf("append and its frame, log at 200,000 characters: median %.3f ms\n", ff);
    std::printf("ratio cap/short (append and frame): %.2f\n", ff / sf);
    return 0;
}
