// kelmor-bench-serialwindow [--seconds S] [--slow FPS] [--fast FPS]
//
// Opens the serial diagnostic window, connects it to the transmitter simulator and lets the
// simulator stream weight frames, first at a slow rate, then at a full 115200 baud line
// (about 680 frames of 17 bytes a second), S seconds each, in one run. For each phase it
// reports the CPU time of this process (GUI, rendering, serial reads) per wall second, and
// the delay between a mouse click posted to the window and the button's answer to it.
#include "Startup.h"
#include "BenchSupport.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>

#include <algorithm>

#include <sys/resource.h>

namespace {

using BenchSupport::cpuSeconds;
using BenchSupport::dropDebug;
using BenchSupport::wait;
using BenchSupport::findNamed;

} // namespace

// Times a click from the moment it is posted to the moment the button reports it.
class ClickProbe : public QObject
{
    Q_OBJECT
public:
    QElapsedTimer posted;
    bool waiting = false;
    QList<double> delaysMs;
    int reads = 0;

public slots:
    void onRead() { ++reads; }

    void onClicked()
    {
        if (!waiting)
            return;
        waiting = false;
        delaysMs.append(posted.nsecsElapsed() / 1e6);
    }
};

struct Phase
{
    double cpuPercent = 0;
    double medianMs = 0;
    double maxMs = 0;
    int clicks = 0;
    int answered = 0;
    int reads = 0;
};

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    Kelmor::setApplicationIdentity();
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Serial diagnostic window benchmark."));
    parser.addHelpOption();
    QCommandLineOption seconds(QStringLiteral("seconds"), QStringLiteral("Seconds per phase."), QStringLiteral("s"),
                               QStringLiteral("30"));
    QCommandLineOption slow(QStringLiteral("slow"), QStringLiteral("Frames per second of the first phase."),
                            QStringLiteral("fps"), QStringLiteral("30"));
    QCommandLineOption fast(QStringLiteral("fast"), QStringLiteral("Frames per second of the second phase."),
                            QStringLiteral("fps"), QStringLiteral("680"));
    parser.addOptions({seconds, slow, fast});
    parser.process(app);
    qInstallMessageHandler(dropDebug);
    QTextStream out(stdout);

    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("scale"));
    QProcess sim;
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("kelmor-scale-sim")),
              {QStringLiteral("--link"), link, QStringLiteral("--rate"), parser.value(slow), QStringLiteral("--auto"),
               QStringLiteral("0")});
    if (!sim.waitForStarted() || !sim.waitForReadyRead(5000)) {
        out << "the simulator did not start" << Qt::endl;
        return 2;
    }
    sim.readAll();
    auto tell = [&sim](const QByteArray &command) {
        sim.write(command + '\n');
        sim.waitForBytesWritten();
    };

    qputenv("KELMOR_EXTRA_SERIAL_PORTS", link.toLocal8Bit());
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.loadData("import Kelmor\nSerialPortManagerTest {}\n");
    auto *window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window) {
        out << "the window could not be created" << Qt::endl;
        return 2;
    }
    wait(500);
    QObject *manager = findNamed(window, QStringLiteral("serialManager"));
    QObject *ports = findNamed(window->contentItem(), QStringLiteral("portComboBox"));
    QObject *connectButton = findNamed(window->contentItem(), QStringLiteral("connectButton"));
    auto *target = qobject_cast<QQuickItem *>(findNamed(window->contentItem(), QStringLiteral("hexDisplayCheckBox")));
    if (!manager || !ports || !connectButton || !target) {
        out << "the window's controls were not found" << Qt::endl;
        return 2;
    }
    ports->setProperty("currentIndex", manager->property("portList").toStringList().indexOf(link));
    QMetaObject::invokeMethod(connectButton, "clicked");
    if (!manager->property("isConnected").toBool()) {
        out << "no connection: " << manager->property("statusMessage").toString() << Qt::endl;
        return 2;
    }

    ClickProbe probe;
    QObject::connect(target, SIGNAL(clicked()), &probe, SLOT(onClicked()));
    QObject::connect(manager, SIGNAL(receivedDataChanged()), &probe, SLOT(onRead()));
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));

    // A click joins the queue behind whatever the event loop has to do; once its turn comes
    // it is delivered as the platform delivers a real one.
    auto postClick = [&] {
        probe.posted.start();
        probe.waiting = true;
        QTimer::singleShot(0, window, [&] { QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint()); });
    };

    auto runPhase = [&](const QString &rate) {
        Phase phase;
        tell("rate " + rate.toLatin1());
        tell("auto 1");
        wait(1000); // the stream settles
        probe.delaysMs.clear();
        probe.reads = 0;
        QTimer clicker;
        clicker.setInterval(500);
        QObject::connect(&clicker, &QTimer::timeout, [&] {
            ++phase.clicks;
            postClick();
        });
        const double cpu0 = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        clicker.start();
        wait(int(parser.value(seconds).toDouble() * 1000));
        clicker.stop();
        const double wallSeconds = wall.nsecsElapsed() / 1e9;
        phase.cpuPercent = (cpuSeconds() - cpu0) / wallSeconds * 100;
        phase.reads = int(probe.reads / wallSeconds);
        tell("auto 0");
        wait(600); // the last click is answered
        QList<double> d = probe.delaysMs;
        std::sort(d.begin(), d.end());
        phase.answered = int(d.size());
        phase.medianMs = d.isEmpty() ? -1 : d.at(d.size() / 2);
        phase.maxMs = d.isEmpty() ? -1 : d.constLast();
        return phase;
    };

    const Phase slowPhase = runPhase(parser.value(slow));
    const Phase fastPhase = runPhase(parser.value(fast));
    tell("quit");
    sim.waitForFinished(3000);

    auto line = [&](const QString &rate, const Phase &p) {
        out << QStringLiteral("%1 frames/s: %7 reads/s, CPU %2% of one core; clicks %3 answered of %4, median %5 ms, max %6 ms\n")
                   .arg(rate)
                   .arg(p.cpuPercent, 0, 'f', 1)
                   .arg(p.answered)
                   .arg(p.clicks)
                   .arg(p.medianMs, 0, 'f', 1)
                   .arg(p.maxMs, 0, 'f', 1)
                   .arg(p.reads);
    };
    out << "platform " << QGuiApplication::platformName() << ", " << parser.value(seconds) << " s per phase\n";
    line(parser.value(slow), slowPhase);
    line(parser.value(fast), fastPhase);
    out.flush();
    const bool met = slowPhase.cpuPercent < 10 && fastPhase.cpuPercent < 50 && fastPhase.maxMs >= 0
        && fastPhase.maxMs < 100 && fastPhase.answered == fastPhase.clicks;
    return met ? 0 : 1;
}

#include "main.moc"
