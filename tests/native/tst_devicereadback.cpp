// The weighing-sensor dialog's sections against the transmitter simulator over a real
// pseudo-terminal: the parameter read-back, the simulator's reply faults and a calibration
// that runs while the dialog is closed.
#include "SerialPortManager.h"
#include "SettingsStore.h"
#include "Startup.h"
#include "Transmitter.h"
#include "WeightScript.h"

#include <QElapsedTimer>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Runs the real dialog and port manager in a small QML window against a simulated transmitter, and
// judges them by three things: the commands the simulator received, the values left in the
// settings and the state of the dialog's sections. Connecting with empty settings starts a
// read-back of the parameters; connecting with all of them stored sends nothing, so a test can
// then watch single commands. The simulator is plugged in at one fixed path before each test,
// faults and stored values are set next, and the connection comes last. Most checks poll, because
// replies arrive through the event loop.
const char *kHost = R"(
import QtQuick
import Kelmor
Window {
    width: 1280
    height: 720
    visible: true
    property alias manager: manager
    property alias dialog: dialog
    Item {
        id: page
        anchors.fill: parent
        SerialPortManager { id: manager; objectName: "manager" }
        ScaleSensorConfig {
            id: dialog
            parent: page
            serialPort: manager
            onBackRequested: close()
        }
    }
}
)";

// The complete read-back in the order it must go out: ask for the stream mode, switch the stream
// off, ask for the eight parameters, switch the stream on again. Tests compare the whole list, so
// a repeated or reordered command fails too.
const QStringList kFullRun = {
    QStringLiteral("AT+AUTO?"), QStringLiteral("AT+AUTO=0"), QStringLiteral("AT+DEC?"), QStringLiteral("AT+CAPA?"),
    QStringLiteral("AT+FILTER?"), QStringLiteral("AT+SAMPLERT?"), QStringLiteral("AT+REPORTRT?"),
    QStringLiteral("AT+DIV?"), QStringLiteral("AT+ZTRACK?"), QStringLiteral("AT+OPENC?"), QStringLiteral("AT+AUTO=1"),
};

// The part of the run that is sent even when the mode query gets no answer. Without that answer
// neither AT+AUTO=0 nor AT+AUTO=1 is expected around it.
const QStringList kQueries = {
    QStringLiteral("AT+DEC?"), QStringLiteral("AT+CAPA?"), QStringLiteral("AT+FILTER?"), QStringLiteral("AT+SAMPLERT?"),
    QStringLiteral("AT+REPORTRT?"), QStringLiteral("AT+DIV?"), QStringLiteral("AT+ZTRACK?"), QStringLiteral("AT+OPENC?"),
};

// The same ten keys that storeAll fills. A key added to one list belongs in the other as well.
const QStringList kScaleKeys = {
    QStringLiteral("scale/decimalPlaces"), QStringLiteral("scale/fullScaleKg"), QStringLiteral("scale/filterStrength"),
    QStringLiteral("scale/sampleRate"), QStringLiteral("scale/uploadRateIndex"), QStringLiteral("scale/divisionValue"),
    QStringLiteral("scale/unit"), QStringLiteral("scale/zeroTracking"), QStringLiteral("scale/powerOnZero"),
    QStringLiteral("scale/autoUpload"),
};

} // namespace

class TestDeviceReadback : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_window;
    std::unique_ptr<Transmitter> m_scale;
    QTemporaryDir m_dir;
    QString m_path;
    QList<qint64> m_commandTimes;
    // When the program wrote each command, on its own side of the line: what the step timer
    // paces. The simulator's receive times can bunch up when the process stalls under load.
    QList<qint64> m_sendTimes;
    // Started in startScale and read by the handler connected in startDialog, so the simulator has
    // to be started before the dialog.
    QElapsedTimer m_clock;

    SettingsStore *settings() { return SettingsStore::create(nullptr, nullptr); }
    // The host window exposes the manager and the dialog as alias properties, which spares a
    // search by name. Both accessors need m_window, so they work only after startDialog.
    QObject *manager() { return qvariant_cast<QObject *>(m_window->property("manager")); }
    QObject *dialog() { return qvariant_cast<QObject *>(m_window->property("dialog")); }
    // Yields null when the dialog has no child of that name. startDialog checks both sections
    // once, and the tests use them afterwards without asking again.
    QObject *section(const char *name) { return dialog()->findChild<QObject *>(QString::fromLatin1(name)); }
    QObject *parameters() { return section("parameterSection"); }
    QObject *calibration() { return section("calibrationSection"); }

    void startScale()
    {
        m_scale = std::make_unique<Transmitter>();
        WeightScript script;
        // A steady zero load makes the simulator stream the frame ST00000.000,1,0, which two tests
        // look for in the received text.
        script.parse(QStringLiteral("steady:0"));
        m_scale->setScript(script);
        // Short enough to keep the wizard tests quick. The 400 ms waits further down are four
        // times this delay, so raising it means raising them too.
        m_scale->setCalibrationDelayMs(100);
        m_commandTimes.clear();
        m_clock.start();
        connect(m_scale.get(), &Transmitter::commandReceived, this, [this] { m_commandTimes << m_clock.elapsed(); });
        QVERIFY2(m_scale->plug(m_path), qPrintable(m_scale->errorString()));
    }

    void startDialog()
    {
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(m_engine.get());
        component.setData(kHost, QUrl());
        // setData compiles from memory, so the object can be created right away. create hands
        // ownership to the caller, hence the unique_ptr.
        m_window.reset(component.create());
        QVERIFY2(m_window, qPrintable(component.errorString()));
        QVERIFY(parameters());
        QVERIFY(calibration());
        m_sendTimes.clear();
        auto *port = qobject_cast<SerialPortManager *>(manager());
        QVERIFY(port);
        // Connected before any test opens the port, so the first command of a run is recorded too.
        // The times come from the manager's own log lines, and a changed prefix there would leave
        // the list empty.
        connect(port, &SerialPortManager::debugLog, this, [this](const QString &line) {
            if (line.startsWith(QLatin1String("[SerialPort TX]")))
                m_sendTimes << m_clock.elapsed();
        });
    }

    // The longest wait between two commands the program wrote.
    qint64 longestSendGap() const
    {
        // With fewer than two recorded commands the loop does not run and the result is 0, which
        // would pass any upper limit. Check the number of send times first, as fullReadBack does.
        qint64 longest = 0;
        for (int i = 1; i < m_sendTimes.size(); ++i)
            longest = std::max(longest, m_sendTimes.at(i) - m_sendTimes.at(i - 1));
        return longest;
    }

    bool connectScale()
    {
        // Stays false when the method cannot be invoked, so a changed signature shows up as a
        // failed connection.
        bool opened = false;
        QMetaObject::invokeMethod(manager(), "connectSerialPort", Q_RETURN_ARG(bool, opened), Q_ARG(QString, m_path),
                                  Q_ARG(int, 9600), Q_ARG(int, 8), Q_ARG(int, 0), Q_ARG(int, 1), Q_ARG(int, 0));
        return opened;
    }

    bool waitIdle(int ms)
    {
        // A section that has not started a run counts as idle as well, so this is called only
        // after connectScale. The checks on the received commands then show that a run took place.
        return QTest::qWaitFor([this] { return !parameters()->property("_bootstrapRunning").toBool(); }, ms);
    }

    void storeAll()
    {
        // With all ten keys present, connecting triggers no read-back. Decimal places 2 and full
        // scale 30 also differ from the 3 and 200 the simulator reports, so an unwanted read-back
        // would change them.
        const QVariantMap values = {
            {QStringLiteral("scale/decimalPlaces"), 2}, {QStringLiteral("scale/fullScaleKg"), QStringLiteral("30")},
            {QStringLiteral("scale/filterStrength"), 1}, {QStringLiteral("scale/sampleRate"), 0},
            {QStringLiteral("scale/uploadRateIndex"), 1}, {QStringLiteral("scale/divisionValue"), 20},
            {QStringLiteral("scale/unit"), 1}, {QStringLiteral("scale/zeroTracking"), 0},
            {QStringLiteral("scale/powerOnZero"), false}, {QStringLiteral("scale/autoUpload"), true},
        };
        for (auto it = values.begin(); it != values.end(); ++it)
            settings()->setValue(it.key(), it.value());
    }

    QString calibrationStatus()
    {
        QObject *label = calibration()->findChild<QObject *>(QStringLiteral("calibrationStatus"));
        // A missing label gives an empty string, which fails the comparison in the test instead of
        // crashing it.
        return label ? label->property("text").toString() : QString();
    }

private slots:
    void initTestCase()
    {
        Kelmor::setApplicationIdentity();
        QVERIFY(m_dir.isValid());
        // One path serves the whole run, so the environment variable below is set once, while
        // startScale plugs a new simulator in at that path for each test.
        m_path = m_dir.filePath(QStringLiteral("scale"));
        qputenv("KELMOR_EXTRA_SERIAL_PORTS", m_path.toLocal8Bit());
        // Nothing here talks to the backend: a port nobody listens on.
        qputenv("KELMOR_API_BASE_URL", "http://127.0.0.1:9/v1");
    }

    void init()
    {
        // The empty store is what makes the next connection read the parameters back. Values left
        // over from an earlier test would suppress some or all of that run.
        settings()->clear();
        startScale();
    }

    void cleanup()
    {
        // The window goes before the engine its objects were created in, and the simulator goes
        // last, so the program's side of the line is gone before the other end is.
        m_window.reset();
        m_engine.reset();
        m_scale.reset();
    }

    void fullReadBack()
    {
        startDialog();
        QVERIFY(connectScale());
        QVERIFY(waitIdle(10000));
        QCOMPARE(m_scale->receivedCommands(), kFullRun);
        QCOMPARE(settings()->value(QStringLiteral("scale/decimalPlaces")).toInt(), 3);
        QCOMPARE(settings()->value(QStringLiteral("scale/fullScaleKg")).toString(), QStringLiteral("200"));
        QCOMPARE(settings()->value(QStringLiteral("scale/filterStrength")).toInt(), 3);
        QCOMPARE(settings()->value(QStringLiteral("scale/sampleRate")).toInt(), 0);
        QCOMPARE(settings()->value(QStringLiteral("scale/uploadRateIndex")).toInt(), 1);
        QCOMPARE(settings()->value(QStringLiteral("scale/divisionValue")).toInt(), 10);
        // No command asks for the unit. The program stores this value by itself, as the test with
        // the silent transmitter shows.
        QCOMPARE(settings()->value(QStringLiteral("scale/unit")).toInt(), 1);
        // Read as a double because the value is a fraction; toInt would not show the 0.5.
        QCOMPARE(settings()->value(QStringLiteral("scale/zeroTracking")).toDouble(), 0.5);
        QCOMPARE(settings()->value(QStringLiteral("scale/powerOnZero")).toBool(), true);
        QCOMPARE(settings()->value(QStringLiteral("scale/autoUpload")).toBool(), true);
        // Answered at once: every step goes on with its reply, none waits for its timer.
        QCOMPARE(m_sendTimes.size(), kFullRun.size());
        // The step timer is 1500 ms, so a single step that ran into it would show a gap above this
        // limit.
        QVERIFY2(longestSendGap() < 1400, qPrintable(QString::number(longestSendGap())));
        // The stream is back on: frames arrive again.
        QTRY_VERIFY(manager()->property("receivedData").toString().contains(QStringLiteral("ST00000.000,1,0")));
    }

    void silentTransmitterWaitsTheRealStepTime()
    {
        m_scale->setSilent(true);
        startDialog();
        // The limits on the gaps below are derived from this value, so a changed step time should
        // fail here first, with a clear message.
        QCOMPARE(parameters()->property("_bootstrapTimeoutMs").toInt(), 1500);
        QVERIFY(connectScale());
        QVERIFY(waitIdle(30000));
        // Nine commands at 1500 ms each take about 13.5 seconds, which fits into the 30 seconds
        // allowed above.
        QStringList expected = {QStringLiteral("AT+AUTO?")};
        expected += kQueries;
        QCOMPARE(m_scale->receivedCommands(), expected);
        QCOMPARE(m_sendTimes.size(), expected.size());
        for (int i = 1; i < m_sendTimes.size(); ++i) {
            const qint64 gap = m_sendTimes.at(i) - m_sendTimes.at(i - 1);
            // The lower limit leaves 50 ms of tolerance under the step time. The upper one is two
            // step times, so a slow machine passes but a step that waited twice does not.
            QVERIFY2(gap >= 1450 && gap < 3000, qPrintable(QStringLiteral("gap %1: %2 ms").arg(i).arg(gap)));
        }
        // Without a reply nothing may be stored as if it had been read. The unit is the one
        // exception, since it does not come from the transmitter.
        for (const QString &key : kScaleKeys)
            QCOMPARE(settings()->contains(key), key == QLatin1String("scale/unit"));
    }

    void replyFaults_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<double>("rate");
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<QString>("fullScale");
        QTest::addColumn<QVariant>("autoUpload");
        QTest::newRow("lower-case echoes") << "lower" << 10.0 << kFullRun << "200" << QVariant(true);
        QTest::newRow("replies in two pieces") << "split" << 10.0 << kFullRun << "200" << QVariant(true);
        // Frames every 10 ms fall between the two pieces of every reply made while the stream
        // runs: they must still arrive as one line.
        QTest::newRow("replies in two pieces amid a fast stream") << "split" << 100.0 << kFullRun << "200" << QVariant(true);
        QTest::newRow("replies late") << "delay" << 10.0 << kFullRun << "200" << QVariant(true);
        QStringList unanswered = {QStringLiteral("AT+AUTO?")};
        unanswered += kQueries;
        // Only the first reply is lost, the one to the mode query. The eight parameters are still
        // answered and stored, but the mode stays unknown: its key must be absent, which reads
        // back as an invalid QVariant.
        QTest::newRow("mode echo dropped") << "drop" << 10.0 << unanswered << "200" << QVariant();
    }

    void replyFaults()
    {
        QFETCH(QString, fault);
        QFETCH(double, rate);
        QFETCH(QStringList, commands);
        QFETCH(QString, fullScale);
        QFETCH(QVariant, autoUpload);
        if (fault == QLatin1String("lower"))
            m_scale->setLowerCaseEchoes(true);
        else if (fault == QLatin1String("split"))
            m_scale->setSplitReplies(true);
        else if (fault == QLatin1String("delay"))
            m_scale->setReplyDelayMs(300);
        else
            m_scale->dropReplies(1);
        m_scale->setRate(rate);
        // Every step gets the real step time, so that a reply held up by a busy machine
        // still counts.
        startDialog();
        QVERIFY(connectScale());
        QVERIFY(waitIdle(30000));
        QCOMPARE(m_scale->receivedCommands(), commands);
        QCOMPARE(settings()->value(QStringLiteral("scale/fullScaleKg")).toString(), fullScale);
        QCOMPARE(settings()->value(QStringLiteral("scale/decimalPlaces")).toInt(), 3);
        QCOMPARE(settings()->value(QStringLiteral("scale/zeroTracking")).toDouble(), 0.5);
        // Compared as QVariant and not as bool, because toBool would turn a missing key into false
        // and hide the difference the last row is about.
        QCOMPARE(settings()->value(QStringLiteral("scale/autoUpload")), autoUpload);
    }

    // The transmitter streamed into a line nobody read until it was full. The frame it was
    // cutting off is finished first, so the first reply after the connection is a line of
    // its own and the read-back runs whole.
    void lineFullBeforeTheConnection()
    {
        // A rate this high fills the line's buffer quickly. The first dropped frame is the sign
        // that it is full.
        m_scale->setRate(3000);
        QTRY_VERIFY_WITH_TIMEOUT(m_scale->framesDropped() > 0, 20000);
        // The line stays full until someone reads: no further frame, so what follows the
        // connection is the reply alone.
        m_scale->setRate(0);
        startDialog();
        QVERIFY(connectScale());
        QVERIFY(waitIdle(20000));
        QCOMPARE(m_scale->receivedCommands(), kFullRun);
        QCOMPARE(settings()->value(QStringLiteral("scale/autoUpload")).toBool(), true);
        QCOMPARE(settings()->value(QStringLiteral("scale/decimalPlaces")).toInt(), 3);
        // Every line the program got is whole: the frame cut off by the full line was
        // finished before anything else went out.
        const QString text = manager()->property("receivedData").toString();
        // Accepts a weight frame such as ST00000.000,1,0, a plain OK, or an echo such as AT+DEC=3.
        // Two pieces run together, such as 00.000,1,0OK, match none of these.
        static const QRegularExpression line(QStringLiteral("^((ST|US|OL)-?\\d+\\.\\d+,[01],[01]|OK|AT\\+[A-Z]+=\\S+)$"));
        const QStringList lines = text.split(QRegularExpression(QStringLiteral("[\\r\\n]+")), Qt::SkipEmptyParts);
        for (qsizetype i = 1; i < lines.size(); ++i)
            QVERIFY2(line.match(lines.at(i)).hasMatch(), qPrintable(lines.at(i)));
    }

    void unpluggedMidRun()
    {
        // The delay stretches the run so that the cable can be pulled in the middle of it. The
        // step time set below is twice as long, so replies still arrive in time until then.
        m_scale->setReplyDelayMs(150);
        startDialog();
        parameters()->setProperty("_bootstrapTimeoutMs", 300);
        QVERIFY(connectScale());
        // AT+DEC? is the third of the eleven commands, so most of the run is still to come when
        // the line goes away.
        QTRY_VERIFY(m_scale->receivedCommands().contains(QStringLiteral("AT+DEC?")));
        m_scale->unplug();
        QTRY_VERIFY(!manager()->property("isConnected").toBool());
        QVERIFY(waitIdle(10000));
        QVERIFY(m_scale->receivedCommands().size() < kFullRun.size());
        // A run that is broken off has to clear this flag just like one that finishes.
        QVERIFY(!parameters()->property("_suppressUserHandlers").toBool());
        // AT+DIV? comes five commands after AT+DEC?, so its value cannot have been read before the
        // line was cut.
        QVERIFY(!settings()->contains(QStringLiteral("scale/divisionValue")));
    }

    void uploadRateReachesTheStream()
    {
        storeAll();
        startDialog();
        QVERIFY(connectScale());
        QVERIFY(m_scale->receivedCommands().isEmpty());
        QObject *combo = parameters()->findChild<QObject *>(QStringLiteral("uploadRateComboBox"));
        combo->setProperty("currentIndex", 2);
        // Setting currentIndex from code does not emit activated, which a combo box sends only for
        // a choice by the user. The signal is therefore raised by hand, after the index is in
        // place.
        QMetaObject::invokeMethod(combo, "activated", Q_ARG(int, 2));
        QTRY_COMPARE(m_scale->receivedCommands(), QStringList({QStringLiteral("AT+REPORTRT=20")}));
        // Lets the new rate take hold, so that frames sent at the old one do not count.
        QTest::qWait(300);
        // A rate over the time actually waited: a busy machine stretches the wait.
        QElapsedTimer window;
        const quint64 before = m_scale->framesSent();
        window.start();
        QTest::qWait(2000);
        const double perSecond = double(m_scale->framesSent() - before) * 1000.0 / double(window.elapsed());
        // Index 2 stands for 20 frames a second: 40 frames in 2000 ms give exactly 20, and the
        // band allows 5 either way.
        QVERIFY2(perSecond >= 15 && perSecond <= 25, qPrintable(QString::number(perSecond)));
        QCOMPARE(settings()->value(QStringLiteral("scale/uploadRateIndex")).toInt(), 2);
    }

    // What the full-scale field sends is the capacity it stores, or nothing at all.
    void fullScaleEntryAgainstTheTransmitter_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("200") << "200" << QStringList({QStringLiteral("AT+CAPA=200")});
        QTest::newRow("12.5") << "12.5" << QStringList({QStringLiteral("AT+CAPA=12")});
        QTest::newRow("1e3") << "1e3" << QStringList();
        QTest::newRow("2.5e2") << "2.5e2" << QStringList();
        // Capacities the command's 32-bit field cannot hold.
        QTest::newRow("2147483647") << "2147483647" << QStringList({QStringLiteral("AT+CAPA=2147483647")});
        QTest::newRow("2147483648") << "2147483648" << QStringList();
        QTest::newRow("10^21") << "1000000000000000000000" << QStringList();
        QTest::newRow("0") << "0" << QStringList();
        QTest::newRow("-5") << "-5" << QStringList();
        QTest::newRow("0x10") << "0x10" << QStringList();
    }

    void fullScaleEntryAgainstTheTransmitter()
    {
        QFETCH(QString, entry);
        QFETCH(QStringList, sent);
        storeAll();
        startDialog();
        QVERIFY(connectScale());
        QObject *field = parameters()->findChild<QObject *>(QStringLiteral("fullScaleField"));
        QVERIFY(field);
        field->setProperty("text", entry);
        // A refused entry is named on the console.
        if (sent.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, qUtf8Printable(QStringLiteral("[Kelmor] 满量程须为 1 至 2147483647 的整数，未发送给变送器: ") + entry));
        QMetaObject::invokeMethod(field, "editingFinished");
        QCOMPARE(settings()->value(QStringLiteral("scale/fullScaleKg")).toString(), entry);
        // A later change: once its command is in, so is whatever the entry sent.
        QObject *combo = parameters()->findChild<QObject *>(QStringLiteral("decimalPlacesComboBox"));
        combo->setProperty("currentIndex", 2);
        QMetaObject::invokeMethod(combo, "activated", Q_ARG(int, 2));
        sent << QStringLiteral("AT+DEC=3");
        QTRY_COMPARE(m_scale->receivedCommands(), sent);
    }

    // The grams that enable "确定" are the grams the transmitter gets; an entry beyond the
    // command's range sends nothing and the weight step stays open.
    void weightEntryAgainstTheTransmitter_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("command");
        QTest::newRow("3kg") << "3kg" << "AT+WCAL=3000";
        // The entry is in kilograms and the command in grams: 1e3 becomes 1000 kg, or 1000000 g.
        // The last row would need 5000000000 g and is refused.
        QTest::newRow("1e3") << "1e3" << "AT+WCAL=1000000";
        QTest::newRow("Infinity") << "Infinity" << "";
        QTest::newRow("2e18") << "2e18" << "";
        QTest::newRow("5000000") << "5000000" << "";
    }

    void weightEntryAgainstTheTransmitter()
    {
        QFETCH(QString, entry);
        QFETCH(QString, command);
        storeAll();
        startDialog();
        QVERIFY(connectScale());
        QObject *wizard = calibration();
        QMetaObject::invokeMethod(wizard, "_beginZcalStep1");
        QTRY_COMPARE(dialog()->property("calibrationStage").toInt(), 2);
        // Drops the AT+ZCAL of the zero step, so the lists compared below hold only what the
        // weight step sends.
        m_scale->clearReceivedCommands();
        wizard->setProperty("_weightPlacedConfirmed", true);
        wizard->findChild<QObject *>(QStringLiteral("weightKgField"))->setProperty("text", entry);
        QObject *button = wizard->findChild<QObject *>(QStringLiteral("weightInputConfirmButton"));
        QVERIFY(button);
        QCOMPARE(button->property("enabled").toBool(), !command.isEmpty());
        // Called directly, whether or not the button is enabled, so the function itself has to
        // refuse an entry that is out of range.
        QMetaObject::invokeMethod(wizard, "_confirmWeight");
        QObject *weightState = wizard->findChild<QObject *>(QStringLiteral("stepState2"));
        QVERIFY(weightState);
        if (!command.isEmpty()) {
            QTRY_COMPARE(dialog()->property("calibrationStage").toInt(), 3);
            QCOMPARE(m_scale->receivedCommands(), QStringList({command}));
            QCOMPARE(weightState->property("text").toString(), QStringLiteral("已完成"));
            return;
        }
        QObject *combo = parameters()->findChild<QObject *>(QStringLiteral("decimalPlacesComboBox"));
        combo->setProperty("currentIndex", 2);
        QMetaObject::invokeMethod(combo, "activated", Q_ARG(int, 2));
        // Commands arrive in order, so a weight command sent by the refused entry would stand
        // before this one and fail the comparison.
        QTRY_COMPARE(m_scale->receivedCommands(), QStringList({QStringLiteral("AT+DEC=3")}));
        // Time for a calibration the transmitter would have finished.
        QTest::qWait(400);
        QCOMPARE(dialog()->property("calibrationStage").toInt(), 2);
        QCOMPARE(weightState->property("text").toString(), QStringLiteral("进行中"));
        QVERIFY(!wizard->property("_wcalIssued").toBool());
    }

    // The program as started after a sign-in: the home page connects the saved port by
    // itself, and its dialog, never opened, reads the parameters back.
    void automaticConnectionOfTheNextHomePageReadsBack()
    {
        settings()->setValue(QStringLiteral("serial/portName"), m_path);
        settings()->setValue(QStringLiteral("serial/baudRate"), 9600);
        // A local engine, not m_engine: it is destroyed when the test returns, before cleanup
        // takes the simulator away.
        QQmlApplicationEngine engine;
        Kelmor::loadRoot(engine);
        QVERIFY(!engine.rootObjects().isEmpty());
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        QVERIFY(window);
        // Evaluated in the context of the root window, where the name Router can be resolved.
        // Errors do not throw here, hence the check on hasError.
        QQmlExpression navigate(qmlContext(window), window, QStringLiteral("Router.navigate('/home')"));
        navigate.evaluate();
        QVERIFY(!navigate.hasError());
        QTRY_COMPARE_WITH_TIMEOUT(m_scale->receivedCommands(), kFullRun, 10000);
        // Needs no polling: the last command of the run goes out only after the reply to AT+DEC?
        // has been handled.
        QCOMPARE(settings()->value(QStringLiteral("scale/decimalPlaces")).toInt(), 3);
        QObject *panel = window->findChild<QObject *>(QStringLiteral("weightDisplay"));
        QVERIFY(panel);
        QTRY_COMPARE(panel->property("_fractionDigitsFromSettings").toInt(), 3);
        QObject *home = window->findChild<QObject *>(QStringLiteral("homePage"));
        QVERIFY(home);
        QObject *config = home->findChild<QObject *>(QStringLiteral("scaleSensorConfig"));
        QVERIFY(config);
        QVERIFY(!config->property("visible").toBool());
        QTRY_VERIFY(home->findChild<QObject *>(QStringLiteral("serialPortManager"))
                        ->property("receivedData").toString().contains(QStringLiteral("ST00000.000,1,0")));
    }

    // The dialog stays closed throughout: the wizard follows the line all the same.
    void calibrationWithTheReferenceCheckWhileClosed()
    {
        storeAll();
        m_scale->setReferenceCheck(true);
        startDialog();
        QVERIFY(connectScale());
        QObject *wizard = calibration();
        QVERIFY(!dialog()->property("visible").toBool());
        QMetaObject::invokeMethod(wizard, "_beginZcalStep1");
        // Checked without waiting, since the stage changes within the call. Stage 2 follows only
        // once the transmitter reports the zero step done.
        QCOMPARE(dialog()->property("calibrationStage").toInt(), 1);
        QTRY_COMPARE(dialog()->property("calibrationStage").toInt(), 2);
        QCOMPARE(calibrationStatus(), QStringLiteral("零点校准完成,请进行下一步"));

        wizard->setProperty("_weightPlacedConfirmed", true);
        wizard->findChild<QObject *>(QStringLiteral("weightKgField"))->setProperty("text", QStringLiteral("2.5"));
        QMetaObject::invokeMethod(wizard, "_confirmWeight");
        // The load is still 0 while 2.5 kg was announced, so the transmitter does not accept the
        // step and the wizard tells the user that the weight is missing.
        QTRY_COMPARE(calibrationStatus(), QStringLiteral("您未放入 2.5Kg的标准砝码"));
        QTest::qWait(400);
        QCOMPARE(dialog()->property("calibrationStage").toInt(), 2);

        WeightScript placed;
        placed.parse(QStringLiteral("steady:2.5"));
        m_scale->setScript(placed);
        QTRY_COMPARE(dialog()->property("calibrationStage").toInt(), 3);
        // The weight command appears once. Placing the weight is enough for the step to go on,
        // without a second confirmation or a repeated command.
        QCOMPARE(m_scale->receivedCommands(), QStringList({QStringLiteral("AT+ZCAL"), QStringLiteral("AT+WCAL=2500")}));
        QMetaObject::invokeMethod(dialog(), "open");
        QTRY_VERIFY(dialog()->property("opened").toBool());
        // Opening the dialog must show the progress made while it was closed and not reset the
        // wizard.
        QCOMPARE(calibrationStatus(), QStringLiteral("请进行第三步：校准完成"));
    }
};

QTEST_MAIN(TestDeviceReadback)
#include "tst_devicereadback.moc"
