// kelmor-bench-readback: the transmitter simulator (on its own thread, answering at once) on
// a pseudo-terminal, the program's serial port manager and parameter section on the other
// side. Measures, in one run:
//   round trip  a query written by the manager until its echo line is in receivedData;
//   freeze      "AT+AUTO=0" to "AT+AUTO=1" as the simulator receives them, during a full
//               read-back (every "scale/" key missing).
// Target: freeze <= 9 x median round trip + 100 ms, that is no step waits for its timer.
#include "SerialPortManager.h"
#include "SettingsStore.h"
#include "Startup.h"
#include "Transmitter.h"
#include "BenchSupport.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMutex>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Two phases share one simulator and one serial manager. With every key stored, queries are timed
// alone from the GUI thread; then each read-back run removes the keys and reopens the port, which
// makes the parameter section query them all. The simulator's thread stamps the commands that stop
// and restart the stream, and the GUI thread reads those stamps under a mutex. Both medians meet
// in the final limit, so the target scales with the speed of the machine.
const char *kSection = R"(
import QtQuick
import Kelmor
Item {
    property alias manager: manager
    property alias section: section
    SerialPortManager { id: manager }
    ScaleParameters { id: section; serialPort: manager; labelWidth: 92; fieldWidth: 240 }
}
)";

// Runs the GUI thread's event loop while polling, because the manager and the QML timers live on
// this thread and would stand still in a plain sleep. processEvents returns once nothing is
// pending, so a condition that turns true is noticed quickly and adds little to a measured time.
bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

using BenchSupport::median;

// Installed as the message handler, it replaces Qt's default output: debug and info messages are
// dropped, warnings and worse still reach stderr.
void quiet(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        fprintf(stderr, "%s\n", qPrintable(msg));
}

// Storing these keys keeps an opening quiet, and removing them triggers the full read-back, so
// both phases must work from the same list.
const QStringList kKeys = {
    QStringLiteral("scale/decimalPlaces"), QStringLiteral("scale/fullScaleKg"), QStringLiteral("scale/filterStrength"),
    QStringLiteral("scale/sampleRate"), QStringLiteral("scale/uploadRateIndex"), QStringLiteral("scale/divisionValue"),
    QStringLiteral("scale/unit"), QStringLiteral("scale/zeroTracking"), QStringLiteral("scale/powerOnZero"),
    QStringLiteral("scale/autoUpload"),
};

} // namespace

int main(int argc, char **argv)
{
    // Must come before the QGuiApplication, whose constructor picks the platform plugin. A
    // platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // A settings folder of the benchmark's own: the run clears the "scale/" keys.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    Kelmor::setApplicationIdentity();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Parameter read-back benchmark against the simulator."));
    parser.addHelpOption();
    QCommandLineOption runs(QStringLiteral("runs"), QStringLiteral("Read-backs measured."), QStringLiteral("n"),
                            QStringLiteral("7"));
    QCommandLineOption trips(QStringLiteral("round-trips"), QStringLiteral("Query round trips measured."),
                             QStringLiteral("n"), QStringLiteral("100"));
    parser.addOptions({runs, trips});
    parser.process(app);
    qInstallMessageHandler(quiet);
    QTextStream out(stdout);

    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("scale"));

    // The simulator on its own thread, as a separate device would be.
    QThread scaleThread;
    // Functors invoked on this object run on the simulator's thread. The blocking calls return
    // only when the functor is done, so scale and plugged can then be read here without the mutex.
    QObject context;
    context.moveToThread(&scaleThread);
    scaleThread.start();
    Transmitter *scale = nullptr;
    QElapsedTimer clock;
    clock.start();
    QMutex mutex;
    // Nanoseconds on the shared clock, -1 while not seen. Only the first stop after a reset and
    // the first restart following it are kept.
    qint64 offAt = -1;
    qint64 onAt = -1;
    bool plugged = false;
    // Made on its thread, so its pseudo-terminal and timers live there too.
    QMetaObject::invokeMethod(&context, [&] {
        scale = new Transmitter;
        // The direct connection stamps the command on the simulator's thread as it is received,
        // without waiting for an event loop.
        QObject::connect(scale, &Transmitter::commandReceived, scale, [&](const QString &command) {
            QMutexLocker lock(&mutex);
            if (command == QLatin1String("AT+AUTO=0") && offAt < 0)
                offAt = clock.nsecsElapsed();
            else if (command == QLatin1String("AT+AUTO=1") && offAt >= 0 && onAt < 0)
                onAt = clock.nsecsElapsed();
        }, Qt::DirectConnection);
        plugged = scale->plug(link);
    }, Qt::BlockingQueuedConnection);
    if (!plugged) {
        QTextStream(stderr) << "kelmor-bench-readback: cannot open the pseudo-terminal" << Qt::endl;
        scaleThread.quit();
        scaleThread.wait();
        return 1;
    }

    // The simulator is unplugged and deleted on its own thread, and this has to happen before
    // quit: a blocking call needs that thread's event loop still running. The wait keeps the
    // QThread from being destroyed while it runs.
    auto finish = [&](int code) {
        if (scale) {
            QMetaObject::invokeMethod(&context, [&] { scale->unplug(); delete scale; scale = nullptr; },
                                      Qt::BlockingQueuedConnection);
        }
        scaleThread.quit();
        scaleThread.wait();
        return code;
    };
    SettingsStore *store = SettingsStore::create(nullptr, nullptr);
    for (const QString &key : kKeys)
        store->remove(key);
    // Every key stored for the round trips, so the opening starts no read-back.
    for (const QString &key : kKeys)
        store->setValue(key, key == QLatin1String("scale/fullScaleKg") ? QVariant(QStringLiteral("200")) : QVariant(1));

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData(kSection, QUrl());
    // Owns the manager and the section, so the two raw pointers taken from it are valid only while
    // root lives. Declared after the engine, it is destroyed before it.
    std::unique_ptr<QObject> root(component.create());
    if (!root) {
        QTextStream(stderr) << component.errorString() << Qt::endl;
        return finish(1);
    }
    auto *manager = qobject_cast<SerialPortManager *>(qvariant_cast<QObject *>(root->property("manager")));
    QObject *section = qvariant_cast<QObject *>(root->property("section"));

    auto open = [&] { return manager->connectSerialPort(link, 115200, 8, 0, 1, 0); };
    if (!open())
        return finish(1);
    // With the stream off, no weight lines mix with the echoes timed below.
    manager->sendData(QStringLiteral("AT+AUTO=0\r"), false);
    waitFor([&] { return manager->receivedData().contains(QLatin1String("OK\r\n")); }, 2000);

    QList<double> roundTrips;
    for (int i = 0; i < parser.value(trips).toInt(); ++i) {
        // An echo left over from the previous query would satisfy the wait at once.
        manager->clearReceivedData();
        QElapsedTimer t;
        t.start();
        manager->sendData(QStringLiteral("AT+DEC?\r"), false);
        // The echo may arrive in pieces, so the prefix alone is not enough: after "AT+DEC=" the
        // clock runs on until the line end is in too.
        if (!waitFor([&] { return manager->receivedData().contains(QLatin1String("AT+DEC="))
                           && manager->receivedData().endsWith(QLatin1String("\r\n")); }, 2000)) {
            QTextStream(stderr) << "no echo for a query" << Qt::endl;
            return finish(1);
        }
        roundTrips << double(t.nsecsElapsed()) / 1e6;
    }
    // The read-backs find the stream on, as a transmitter fresh from the factory has it.
    manager->sendData(QStringLiteral("AT+AUTO=1\r"), false);
    // The condition is never true, so this is a fixed 200 ms of event handling that lets the
    // command go out before the port closes.
    waitFor([] { return false; }, 200);
    manager->disconnectSerialPort();

    QList<double> freezes;
    for (int run = 0; run < parser.value(runs).toInt(); ++run) {
        for (const QString &key : kKeys)
            store->remove(key);
        {
            QMutexLocker lock(&mutex);
            // The commands sent for the round trips, or the previous run, have already set these,
            // and a set stamp is not overwritten.
            offAt = onAt = -1;
        }
        if (!open())
            return finish(1);
        if (!waitFor([&] { return !section->property("_bootstrapRunning").toBool(); }, 30000))
            return finish(1);
        // The section can finish before the simulator has taken the last command. The mutex is
        // held only for each check, so the stamping slot can get in between.
        waitFor([&] { QMutexLocker lock(&mutex); return onAt >= 0; }, 2000);
        QMutexLocker lock(&mutex);
        if (offAt < 0 || onAt < 0) {
            QTextStream(stderr) << "the read-back did not switch the stream off and on" << Qt::endl;
            return finish(1);
        }
        freezes << double(onAt - offAt) / 1e6;
        // The stamping slot takes the same mutex, so it is released before the port is touched
        // again.
        lock.unlock();
        manager->disconnectSerialPort();
    }

    finish(0);
    for (const QString &key : kKeys)
        store->remove(key);

    const double rt = median(roundTrips);
    const double freeze = median(freezes);
    // A median round trip of 2 ms gives 9 x 2 + 100 = 118 ms, and a freeze of exactly 118 ms still
    // meets it.
    const double limit = 9 * rt + 100;
    out << QStringLiteral("query round trip: median %1 ms over %2 (min %3, max %4)")
               .arg(rt, 0, 'f', 2).arg(roundTrips.size())
               .arg(*std::min_element(roundTrips.begin(), roundTrips.end()), 0, 'f', 2)
               .arg(*std::max_element(roundTrips.begin(), roundTrips.end()), 0, 'f', 2)
        << Qt::endl;
    out << QStringLiteral("freeze (AT+AUTO=0 to AT+AUTO=1): median %1 ms over %2 read-backs (min %3, max %4)")
               .arg(freeze, 0, 'f', 2).arg(freezes.size())
               .arg(*std::min_element(freezes.begin(), freezes.end()), 0, 'f', 2)
               .arg(*std::max_element(freezes.begin(), freezes.end()), 0, 'f', 2)
        << Qt::endl;
    out << QStringLiteral("target: freeze <= 9 x round trip + 100 ms = %1 ms: %2")
               .arg(limit, 0, 'f', 2).arg(freeze <= limit ? QStringLiteral("met") : QStringLiteral("missed"))
        << Qt::endl;
    // 3 means measured but over the limit, while 1 is returned when the measurement could not be
    // completed.
    return freeze <= limit ? 0 : 3;
}
