// kelmor-bench-serial: drives SerialPortManager and the latest-frame parser from the
// transmitter simulator at a high frame rate, and reports frames seen per second, frames
// lost and the CPU time this process used per second of wall time.
#include "SerialPortManager.h"
#include "WeighProtocolScript.h"
#include "BenchSupport.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJSEngine>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <sys/resource.h>

namespace {
using BenchSupport::cpuSeconds;
using BenchSupport::dropDebug;
using BenchSupport::wait;
}

// Returns 2 when the simulator, the protocol script or the port cannot be set up, 1 when frames
// were lost or the last parsed weight is not the last one sent, and 0 otherwise. Counting and
// parsing happen in two handlers on the manager's signals, which feed the totals compared at the
// end.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Serial link benchmark against the transmitter simulator."));
    parser.addHelpOption();
    QCommandLineOption rate(QStringLiteral("rate"), QStringLiteral("Frames per second (680 is a full 115200 baud line)."),
                            QStringLiteral("fps"), QStringLiteral("6800"));
    QCommandLineOption seconds(QStringLiteral("seconds"), QStringLiteral("Measured time."), QStringLiteral("s"),
                               QStringLiteral("10"));
    parser.addOptions({rate, seconds});
    parser.process(app);
    qInstallMessageHandler(dropDebug);
    QTextStream out(stdout);

    // Declared before the process so that it is destroyed after it: on an early return QProcess
    // kills the simulator first, then the folder holding the link is removed.
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("scale"));
    QProcess sim;
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("kelmor-scale-sim")),
              {QStringLiteral("--link"), link, QStringLiteral("--rate"), parser.value(rate),
               QStringLiteral("--weight"), QStringLiteral("counter"), QStringLiteral("--auto"), QStringLiteral("0")});
    if (!sim.waitForStarted() || !sim.waitForReadyRead(5000)) {
        out << "the simulator did not start" << Qt::endl;
        return 2;
    }
    // Takes the simulator's start-up line off the pipe; left there, it would be read as the reply
    // to the first command and shift each later reply by one.
    sim.readLine();
    // Sends one command and blocks for its one-line reply, so commands and replies stay paired.
    // Gives an empty array when nothing comes within 5 s.
    auto ask = [&sim](const QByteArray &command) {
        sim.write(command + '\n');
        sim.waitForBytesWritten();
        if (!sim.waitForReadyRead(5000))
            return QByteArray();
        return sim.readLine().trimmed();
    };

    QJSEngine engine;
    QString error;
    const QJSValue protocol = WeighProtocolScript::load(engine, &error);
    if (protocol.isError() || protocol.isUndefined()) {
        out << error << Qt::endl;
        return 2;
    }
    QJSValue parse = protocol.property(QStringLiteral("parseLatestWeightFromBuffer"));

    SerialPortManager manager;
    if (!manager.connectSerialPort(link, 115200, 8, 0, 1, 0)) {
        out << manager.statusMessage() << Qt::endl;
        return 2;
    }
    quint64 reads = 0, framesReceived = 0, parseMisses = 0;
    // Stays at -1 until a frame parses. The final check then yields -999, which no expected
    // counter equals, so a run without a parsed frame fails even if nothing was sent.
    double lastCounter = -1;
    QObject::connect(&manager, &SerialPortManager::debugLog, [&](const QString &line) {
        // Matches a backslash followed by the letter n, as the log line spells a line end, not a
        // real newline. One read may hold several frames, so all matches are added.
        if (line.startsWith(QLatin1String("[SerialPort RX]")))
            framesReceived += quint64(line.count(QLatin1String("\\n")));
    });
    QObject::connect(&manager, &SerialPortManager::receivedDataChanged, [&] {
        ++reads;
        const QJSValue frame = parse.call({manager.receivedData(), 2048});
        if (frame.isObject())
            lastCounter = frame.property(QStringLiteral("weight")).toNumber();
        else
            ++parseMisses;
    });

    const double measured = parser.value(seconds).toDouble();
    // Taken after the script is loaded and the port is open, so their cost stays out of the CPU
    // figure.
    const double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    ask("auto 1");
    wait(int(measured * 1000));
    ask("auto 0");
    const double wallSeconds = wall.nsecsElapsed() / 1e9;
    const double cpu = cpuSeconds() - cpu0;
    wait(300); // what is still on the line
    // Asked once the stream has stopped and the line has drained, so the sent total is final when
    // compared with the frames seen.
    const QByteArray stats = ask("stats"); // "sent N dropped D"
    ask("quit");
    sim.waitForFinished(3000);

    const quint64 sent = stats.split(' ').value(1).toULongLong();
    // The values are unsigned: without the test, more frames seen than sent would wrap to a huge
    // loss.
    const quint64 lost = sent > framesReceived ? sent - framesReceived : 0;
    // The counter starts at 0 and travels as thousandths: after 68000 frames the last weight is
    // 67.999, and times 1000 plus 0.5, truncated, gives 67999.
    const quint64 lastExpected = sent ? sent - 1 : 0;
    out << QStringLiteral("rate asked        %1 frames/s (%2 bytes/s)\n")
               .arg(parser.value(rate)).arg(parser.value(rate).toDouble() * 17, 0, 'f', 0)
        << QStringLiteral("frames sent       %1 in %2 s\n").arg(sent).arg(wallSeconds, 0, 'f', 2)
        << QStringLiteral("frames seen       %1 (%2 per second)\n")
               .arg(framesReceived).arg(framesReceived / wallSeconds, 0, 'f', 0)
        << QStringLiteral("frames lost       %1\n").arg(lost)
        << QStringLiteral("reads parsed      %1 (%2 per second), %3 without a frame\n")
               .arg(reads).arg(reads / wallSeconds, 0, 'f', 0).arg(parseMisses)
        << QStringLiteral("last frame parsed %1 (expected %2)\n")
               .arg(qint64(lastCounter * 1000 + 0.5)).arg(lastExpected)
        << QStringLiteral("CPU time          %1 ms per wall second (%2% of one core)\n")
               .arg(cpu / wallSeconds * 1000, 0, 'f', 1).arg(cpu / wallSeconds * 100, 0, 'f', 1);
    out.flush();
    return lost == 0 && qint64(lastCounter * 1000 + 0.5) == qint64(lastExpected) ? 0 : 1;
}
