// SerialPortManager against a real pseudo-terminal (the test plays the transmitter on the
// master side) and against the transmitter simulator.
#include "PseudoTerminal.h"
#include "SerialPortManager.h"
#include "TestSupport.h"
#include "WeighProtocolScript.h"

#include <QDir>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The order is that of the last four arguments of connectSerialPort().
constexpr int kLine[] = {8, 0, 1, 0}; // 8 data bits, no parity, one stop bit, no flow control

bool connectTo(SerialPortManager &manager, const QString &path, int baud = 115200)
{
    return manager.connectSerialPort(path, baud, kLine[0], kLine[1], kLine[2], kLine[3]);
}
}

// Each test function, and each data row, gets its own pseudo-terminal from init(). The managers
// are locals of the tests, so they are gone before cleanup() deletes the terminal they were
// connected to.
class TestSerialPortManager : public QObject
{
    Q_OBJECT

private:
    // Owned by the test object, but deleted in cleanup() so that no terminal outlives its test.
    PseudoTerminal *m_pty = nullptr;
    QByteArray m_fromManager; // what the manager wrote, as the transmitter reads it
    // The path that managers open. It stays the same when the terminal behind it is closed and
    // opened again, as the reconnect test needs.
    QString m_link;

    // Lets the test see the manager's debug channel without flooding the output.
    static void quietHandler(QtMsgType type, const QMessageLogContext &, const QString &msg)
    {
        // Warnings and errors still reach the console; only debug messages are dropped.
        if (type != QtDebugMsg)
            fprintf(stderr, "%s\n", qPrintable(msg));
    }

private slots:
    void initTestCase() { qInstallMessageHandler(quietHandler); }

    void init()
    {
        m_fromManager.clear();
        m_pty = new PseudoTerminal(this);
        m_link = QDir::temp().filePath(QStringLiteral("kelmor-test-scale"));
        QVERIFY2(m_pty->open(m_link), qPrintable(m_pty->errorString()));
        // What the manager writes is gathered here while the event loop runs, so tests must wait
        // for it with a QTRY macro.
        connect(m_pty, &PseudoTerminal::readyRead, this, [this] { m_fromManager += m_pty->readAll(); });
    }

    void cleanup()
    {
        delete m_pty;
        m_pty = nullptr;
    }

    void connectReceiveAndDisconnect()
    {
        SerialPortManager manager;
        // The spies are set up before the connect so that they also count what the connect itself
        // emits.
        QSignalSpy connection(&manager, &SerialPortManager::connectionChanged);
        QSignalSpy status(&manager, &SerialPortManager::statusMessageChanged);
        QSignalSpy received(&manager, &SerialPortManager::receivedDataChanged);
        QSignalSpy log(&manager, &SerialPortManager::debugLog);

        QVERIFY(!manager.isConnected());
        QVERIFY(connectTo(manager, m_link));
        QVERIFY(manager.isConnected());
        QCOMPARE(manager.statusMessage(), QStringLiteral("已连接到 %1").arg(m_link));
        QCOMPARE(connection.count(), 1);
        QCOMPARE(status.count(), 1); // the open's no-error report is not a status

        m_pty->write("ST005.20,1,0\r\n");
        // The bytes arrive through the event loop. QTRY_COMPARE keeps the loop running until the
        // values match or its time is up; a plain compare would look too early.
        QTRY_COMPARE(manager.receivedData(), QStringLiteral("ST005.20,1,0\r\n"));
        QCOMPARE(received.count(), 1);
        // The log line shows carriage return and line feed as the visible characters \r and \n,
        // while receivedData() keeps the real control characters.
        QCOMPARE(log.constLast().first().toString(), QStringLiteral("[SerialPort RX] TEXT ST005.20,1,0\\r\\n"));

        manager.disconnectSerialPort();
        QVERIFY(!manager.isConnected());
        QCOMPARE(manager.statusMessage(), QStringLiteral("串口已断开"));
        QCOMPARE(connection.count(), 2);
        // Closing keeps what was received.
        QCOMPARE(manager.receivedData(), QStringLiteral("ST005.20,1,0\r\n"));

        // Disconnecting a closed port must be silent. The spies are emptied first, so a count of
        // zero covers the second call alone.
        status.clear();
        connection.clear();
        manager.disconnectSerialPort();
        QCOMPARE(status.count(), 0);
        QCOMPARE(connection.count(), 0);
    }

    // Printable ASCII, tab, carriage return and line feed stay as they are in the received text;
    // the other bytes tried here become two upper-case hex digits in brackets. The log
    // additionally escapes the tab and the line ends.
    void textRendering_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("rendered");
        QTest::addColumn<QString>("logged");
        // The bytes are 41 0D 0A 02 E4: 'A' and the line end pass through, 02 and E4 become [02]
        // and [E4].
        QTest::newRow("controls and high bytes") << QByteArray::fromHex("410d0a02e4")
                                                 << QStringLiteral("A\r\n[02][E4]")
                                                 << QStringLiteral("[SerialPort RX] TEXT A\\r\\n[02][E4]");
        QTest::newRow("tab and delete") << QByteArray("a\tb\x7f", 4) << QStringLiteral("a\tb[7F]")
                                        << QStringLiteral("[SerialPort RX] TEXT a\\tb[7F]");
        // The length is given because a plain C string would end at the NUL and leave the array
        // empty.
        QTest::newRow("nul") << QByteArray("\0", 1) << QStringLiteral("[00]") << QStringLiteral("[SerialPort RX] TEXT [00]");
        // Bytes are rendered one by one and not decoded, so the three bytes of this character give
        // three brackets.
        QTest::newRow("utf-8 arrives as hex") << QByteArray("称") << QStringLiteral("[E7][A7][B0]")
                                              << QStringLiteral("[SerialPort RX] TEXT [E7][A7][B0]");
    }

    void textRendering()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, rendered);
        QFETCH(QString, logged);
        // The formatter is checked by itself first, then the same bytes go through an open port,
        // which tells a wrong rendering from a wrong delivery.
        QCOMPARE(SerialPortManager::formatTextFromBytes(bytes), rendered);

        SerialPortManager manager;
        QSignalSpy log(&manager, &SerialPortManager::debugLog);
        QVERIFY(connectTo(manager, m_link));
        m_pty->write(bytes);
        QTRY_COMPARE(manager.receivedData(), rendered);
        // The bytes of a row arrive in one read, and one read makes one log line.
        QCOMPARE(log.count(), 1);
        QCOMPARE(log.first().first().toString(), logged);
    }

    void bufferKeepsTheLast4096Bytes()
    {
        SerialPortManager manager;
        QSignalSpy log(&manager, &SerialPortManager::debugLog);
        QVERIFY(connectTo(manager, m_link));
        QByteArray data;
        // The repeating alphabet makes a window that is shifted by a few bytes differ from the
        // expected one.
        for (int i = 0; i < 6000; ++i)
            data.append(char('a' + i % 26));
        qint64 sent = 0;
        // write() may take only part of the data, so the loop goes on from the first byte not yet
        // taken.
        while (sent < data.size()) { // the line takes a few kilobytes at a time
            const qint64 n = m_pty->write(data.mid(sent));
            QVERIFY(n >= 0);
            sent += n;
            // The wait runs the event loop, which lets the manager read and so makes room on the
            // line for the next part.
            QTest::qWait(5);
        }
        QTRY_VERIFY(manager.receivedData().endsWith(QString::fromLatin1(data.right(16))));
        // Of 6000 bytes a limit of 4096 keeps the newest and drops the first 1904.
        QCOMPARE(manager.receivedData(), QString::fromLatin1(data.right(SerialPortManager::BufferLimit)));
        // The log lines show whole chunks, together all of the data.
        QString logged;
        // With the prefix cut off, the chunks join up to the full 6000 letters, so the log also
        // holds what the buffer has dropped. Letters need no escaping, which makes the plain
        // comparison possible.
        for (const auto &args : log)
            logged += args.first().toString().mid(int(strlen("[SerialPort RX] TEXT ")));
        QCOMPARE(logged, QString::fromLatin1(data));
    }

    // The written column holds the bytes that must reach the line, and the status counts bytes,
    // not characters. The rejected rows write and log nothing but still set a status.
    void sends_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<bool>("hex");
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<QString>("logged"); // empty: nothing logged
        QTest::addColumn<QString>("status");
        QTest::newRow("hex") << "41 54 0d" << true << QByteArray("AT\r") << "[SerialPort TX] HEX 41 54 0D"
                             << "已发送 3 字节";
        // White space may stand anywhere between pairs or around them: this is 41 54 0D again, and
        // the log shows it in the regular spacing.
        QTest::newRow("hex spaced") << "  4154 0D  " << true << QByteArray("AT\r") << "[SerialPort TX] HEX 41 54 0D"
                                    << "已发送 3 字节";
        // The two characters pass the length and format checks and go out as the single byte FF,
        // which is minus one in eight bits.
        QTest::newRow("hex minus one") << "-1" << true << QByteArray("\xff") << "[SerialPort TX] HEX FF"
                                       << "已发送 1 字节";
        // Three digits cannot form whole bytes, so nothing goes out, not even the complete pair
        // 41.
        QTest::newRow("hex odd") << "415" << true << QByteArray() << "" << "十六进制数据长度必须为偶数";
        // The length is even but ZZ is not a number. The valid 41 in front of it is not sent
        // either, so a faulty command never goes out in part.
        QTest::newRow("hex garbage") << "41ZZ" << true << QByteArray() << "" << "十六进制数据格式错误";
        // Blank input is no error in hex mode: it is a send of zero bytes, with its log line and
        // status.
        QTest::newRow("hex empty") << "   " << true << QByteArray() << "[SerialPort TX] HEX " << "已发送 0 字节";
        QTest::newRow("text empty") << "" << false << QByteArray() << "[SerialPort TX] TEXT " << "已发送 0 字节";
        QTest::newRow("zero command") << "AT+ZERO\r" << false << QByteArray("AT+ZERO\r")
                                      << "[SerialPort TX] TEXT AT+ZERO\\r" << "已发送 8 字节";
        // One character is three bytes in UTF-8, hence the 3 in the status. The log of sent text
        // shows the character itself, unlike the log of received text.
        QTest::newRow("chinese") << "称" << false << QByteArray("称") << "[SerialPort TX] TEXT 称" << "已发送 3 字节";
        // Text goes out untrimmed: space, 'a', tab and line feed are four bytes. The second space
        // after TEXT in the log is the one from the data.
        QTest::newRow("text untrimmed") << " a\t\n" << false << QByteArray(" a\t\n")
                                        << "[SerialPort TX] TEXT  a\\t\\n" << "已发送 4 字节";
    }

    void sends()
    {
        QFETCH(QString, data);
        QFETCH(bool, hex);
        QFETCH(QByteArray, written);
        QFETCH(QString, logged);
        QFETCH(QString, status);

        SerialPortManager manager;
        QVERIFY(connectTo(manager, m_link));
        // The spies start after the connect, so the status that it sets is not counted.
        QSignalSpy log(&manager, &SerialPortManager::debugLog);
        QSignalSpy statusSpy(&manager, &SerialPortManager::statusMessageChanged);
        manager.sendData(data, hex);
        QCOMPARE(manager.statusMessage(), status);
        QCOMPARE(statusSpy.count(), 1);
        QCOMPARE(log.count(), logged.isEmpty() ? 0 : 1);
        if (!logged.isEmpty())
            QCOMPARE(log.first().first().toString(), logged);
        // A marker sent afterwards shows that nothing else went out before it.
        manager.sendData(QStringLiteral("|"), false);
        // Writing is asynchronous, so an empty m_fromManager could just mean that nothing has
        // arrived yet. Once the marker is here, all that was sent before it is here too.
        QTRY_VERIFY(m_fromManager.endsWith('|'));
        // For a rejected row `written` is empty, and the marker must be alone on the line.
        QCOMPARE(m_fromManager, written + '|');
    }

    // A send on a closed port only sets the status. It is asked for in hex here so that the read
    // below can show whether the mode was taken over.
    void sendWhileClosed()
    {
        SerialPortManager manager;
        QSignalSpy log(&manager, &SerialPortManager::debugLog);
        manager.sendData(QStringLiteral("41"), true);
        QCOMPARE(manager.statusMessage(), QStringLiteral("串口未连接"));
        QCOMPARE(log.count(), 0);
        // The mode did not change: a later read still renders text.
        QVERIFY(connectTo(manager, m_link));
        m_pty->write("OK\r\n");
        QTRY_COMPARE(manager.receivedData(), QStringLiteral("OK\r\n"));
    }

    // The hex flag of the last sendData() call on an open port also chooses how received data is
    // shown. The switch takes effect at the next read, not at the call.
    void hexModeAppliesFromTheNextRead()
    {
        SerialPortManager manager;
        QVERIFY(connectTo(manager, m_link));
        m_pty->write("ST-0");
        QTRY_COMPARE(manager.receivedData(), QStringLiteral("ST-0"));
        manager.sendData(QStringLiteral("415"), true); // fails its check, still switches the mode
        QCOMPARE(manager.receivedData(), QStringLiteral("ST-0"));
        QSignalSpy log(&manager, &SerialPortManager::debugLog);
        m_pty->write(",1");
        // The whole buffer is rendered anew, not just the new bytes: 53 54 2D 30 is the earlier
        // "ST-0" and 2C 31 is ",1". The buffer therefore has to hold raw bytes.
        QTRY_COMPARE(manager.receivedData(), QStringLiteral("53 54 2D 30 2C 31"));
        // The log line covers only the chunk just read.
        QCOMPARE(log.first().first().toString(), QStringLiteral("[SerialPort RX] HEX 2C 31"));
        manager.sendData(QStringLiteral("AT\r"), false);
        m_pty->write(",0");
        // Back in text mode the bytes that were shown as hex read as text again.
        QTRY_COMPARE(manager.receivedData(), QStringLiteral("ST-0,1,0"));
    }

    void clearReceivedData()
    {
        SerialPortManager manager;
        QSignalSpy received(&manager, &SerialPortManager::receivedDataChanged);
        // The signal comes even when there was nothing to clear.
        manager.clearReceivedData();
        QCOMPARE(received.count(), 1);
        QVERIFY(connectTo(manager, m_link));
        m_pty->write("abc");
        QTRY_COMPARE(manager.receivedData(), QStringLiteral("abc"));
        manager.clearReceivedData();
        QCOMPARE(manager.receivedData(), QString());
        m_pty->write("d");
        // If only the displayed text were cleared and not the buffer, this would read "abcd".
        QTRY_COMPARE(manager.receivedData(), QStringLiteral("d"));
        QVERIFY(manager.isConnected());
    }

    void framesSplitAcrossReads()
    {
        QJSEngine engine;
        QString error;
        QJSValue protocol = WeighProtocolScript::load(engine, &error);
        QVERIFY2(!protocol.isError(), qPrintable(error));
        // The parser is the script's own, so this test covers the manager's buffer and the script
        // working together.
        QJSValue parse = protocol.property(QStringLiteral("parseLatestWeightFromBuffer"));

        SerialPortManager manager;
        QList<double> weights;
        connect(&manager, &SerialPortManager::receivedDataChanged, this, [&] {
            // Each change hands the whole received text to the parser. It gives an object only
            // when it finds a frame, so incomplete text adds no weight.
            const QJSValue frame = parse.call({manager.receivedData(), 2048});
            if (frame.isObject())
                weights << frame.property(QStringLiteral("weight")).toNumber();
        });
        QVERIFY(connectTo(manager, m_link));
        // Joined, the pieces are the frames ST-00000.040,1,0 and ST0001.500,1,0. The cuts fall
        // inside a number, between the flags and inside the second frame.
        const QByteArray pieces[] = {"ST-00000.0", "40,1", ",0\r\nST0001.5", "00,1,0\r\n"};
        int reads = 0;
        for (const QByteArray &piece : pieces) {
            m_pty->write(piece);
            ++reads;
            // Waiting for each piece before writing the next keeps them in separate reads;
            // otherwise they could arrive joined and nothing would be split.
            QTRY_VERIFY(manager.receivedData().endsWith(QString::fromLatin1(piece)));
        }
        QCOMPARE(reads, 4);
        // The second flag completes the first frame; the last piece completes the second.
        QCOMPARE(weights, (QList<double>{-0.04, 1.5}));
    }

    // A connect that fails with no port open before it changes the status but not the connection,
    // so connectionChanged must stay silent.
    void missingPort()
    {
        SerialPortManager manager;
        QSignalSpy status(&manager, &SerialPortManager::statusMessageChanged);
        QSignalSpy connection(&manager, &SerialPortManager::connectionChanged);
        QVERIFY(!connectTo(manager, QDir::temp().filePath(QStringLiteral("no-such-port"))));
        QVERIFY(!manager.isConnected());
        QVERIFY2(manager.statusMessage().startsWith(QStringLiteral("连接失败: ")), qPrintable(manager.statusMessage()));
        // The text after the prefix comes from the operating system.
        QVERIFY(manager.statusMessage().contains(QStringLiteral("No such file or directory")));
        QCOMPARE(status.count(), 2); // the port's error report, then the failed connect
        // The signal carries no arguments; a receiver reads statusMessage() to learn the text.
        QCOMPARE(status.first().count(), 0);
        QCOMPARE(connection.count(), 0);
    }

    // A port is opened for one user at a time. The second manager must be refused, and its attempt
    // must not disturb the first.
    void portInUse()
    {
        SerialPortManager first;
        QVERIFY(connectTo(first, m_link));
        SerialPortManager second;
        QSignalSpy connection(&second, &SerialPortManager::connectionChanged);
        QVERIFY(!connectTo(second, m_link));
        QVERIFY2(second.statusMessage().startsWith(QStringLiteral("连接失败: ")), qPrintable(second.statusMessage()));
        QCOMPARE(connection.count(), 0);
        QVERIFY(first.isConnected());
    }

    // A reopen closes the open port first: when the new open fails, the views must hear
    // that the connection is gone, after the status that says why.
    void failedReopenIsAnnounced_data()
    {
        QTest::addColumn<bool>("missing");
        QTest::newRow("missing port") << true;
        QTest::newRow("port in use") << false;
    }

    void failedReopenIsAnnounced()
    {
        QFETCH(bool, missing);
        // A second terminal with its own link is needed because m_link is held by the manager that
        // is to reopen.
        PseudoTerminal other;
        const QString otherLink = QDir::temp().filePath(QStringLiteral("kelmor-test-other"));
        QVERIFY2(other.open(otherLink), qPrintable(other.errorString()));
        SerialPortManager holder;
        // Only the "port in use" row takes the other port beforehand; in the other row the target
        // path does not exist.
        if (!missing)
            QVERIFY(connectTo(holder, otherLink));
        const QString target = missing ? QDir::temp().filePath(QStringLiteral("no-such-port")) : otherLink;

        SerialPortManager manager;
        QVERIFY(connectTo(manager, m_link));
        QSignalSpy connection(&manager, &SerialPortManager::connectionChanged);
        // Status and state are noted at the moment of the signal. Read afterwards, they could not
        // show which of the two was set first.
        QStringList statusAtSignal;
        connect(&manager, &SerialPortManager::connectionChanged, this, [&] {
            statusAtSignal << manager.statusMessage() << (manager.isConnected() ? "open" : "closed");
        });
        QVERIFY(!connectTo(manager, target));
        QVERIFY(!manager.isConnected());
        // Closing the old port and failing to open the new one are announced together by one
        // signal, not one for each.
        QCOMPARE(connection.count(), 1);
        QCOMPARE(statusAtSignal.size(), 2);
        QVERIFY2(statusAtSignal[0].startsWith(QStringLiteral("连接失败: ")), qPrintable(statusAtSignal[0]));
        QCOMPARE(statusAtSignal[1], QStringLiteral("closed"));

        // A failed open with nothing open before stays silent.
        QVERIFY(!connectTo(manager, target));
        QCOMPARE(connection.count(), 1);
    }

    // Covers a device that vanishes while its port is open: the manager must notice, close the
    // port, say so once and keep what it has received.
    void unplugMidStreamAndReconnect()
    {
        SerialPortManager manager;
        QVERIFY(connectTo(manager, m_link));
        m_pty->write("ST0001.000,1,0\r\n");
        QTRY_VERIFY(manager.receivedData().endsWith(QStringLiteral("\r\n")));

        // The spies start after the traffic, so they count only what the unplugging causes.
        QSignalSpy status(&manager, &SerialPortManager::statusMessageChanged);
        QSignalSpy connection(&manager, &SerialPortManager::connectionChanged);
        // Closing the master side is what pulling the cable looks like to the manager.
        m_pty->close();
        QTRY_VERIFY(!manager.isConnected());
        // The platform would report errors without end; the manager reports the first only.
        QTest::qWait(300);
        // The counts are read after the wait, so that later repeats of the error would show up in
        // them.
        QCOMPARE(connection.count(), 1);
        QCOMPARE(status.count(), 1);
        QVERIFY2(manager.statusMessage().startsWith(QStringLiteral("串口错误: ")), qPrintable(manager.statusMessage()));
        QCOMPARE(manager.receivedData(), QStringLiteral("ST0001.000,1,0\r\n"));

        // Plugged back in (a new device node behind the same link): connect again.
        QVERIFY(m_pty->open(m_link));
        QVERIFY(connectTo(manager, m_link));
        m_pty->write("ST0002.000,1,0\r\n");
        // The buffer outlives both the error and the new connect, so the new frame follows the old
        // one.
        QTRY_COMPARE(manager.receivedData(), QStringLiteral("ST0001.000,1,0\r\nST0002.000,1,0\r\n"));
    }

    void extraPortsFromTheEnvironment()
    {
        const QString missing = QDir::temp().filePath(QStringLiteral("not-plugged"));
        // The variable lists paths separated by colons. The two colons at the end add empty
        // entries, which must do no harm. It has to be set before the manager is made, since the
        // constructor fills the list.
        qputenv(SerialPortManager::ExtraPortsVariable, QFile::encodeName(m_link + QLatin1Char(':') + missing + QLatin1String("::")));
        SerialPortManager manager;
        QVERIFY(manager.portList().contains(m_link));
        // A listed path is offered only while something exists there.
        QVERIFY(!manager.portList().contains(missing));
        QSignalSpy changed(&manager, &SerialPortManager::portListChanged);
        manager.refreshPorts();
        // A refresh that finds the same ports emits nothing, so views are not rebuilt for no
        // reason.
        QCOMPARE(changed.count(), 0);
        m_pty->close(); // removes the link
        manager.refreshPorts();
        QCOMPARE(changed.count(), 1);
        QVERIFY(!manager.portList().contains(m_link));
        // The environment belongs to the process, so the variable would otherwise reach the tests
        // that follow.
        qunsetenv(SerialPortManager::ExtraPortsVariable);
    }

    // The list is filled at construction; the timer's polls then run on a worker and are
    // published on the manager's thread, one at a time.
    void timerPollsFollowTheDevicesInTheBackground()
    {
        const QString later = QDir::temp().filePath(QStringLiteral("plugged-later"));
        // A file left by an earlier run would already be in the first list, and its appearance
        // could not be seen.
        QFile::remove(later);
        qputenv(SerialPortManager::ExtraPortsVariable, QFile::encodeName(m_link + QLatin1Char(':') + later));
        // A failing check returns from the function at once; the guard cleans up on that path as
        // well.
        auto cleanup = qScopeGuard([&] {
            qunsetenv(SerialPortManager::ExtraPortsVariable);
            QFile::remove(later);
        });
        SerialPortManager manager;
        QVERIFY(manager.portList().contains(m_link));
        QThread *seenOn = nullptr;
        connect(&manager, &SerialPortManager::portListChanged, this, [&] { seenOn = QThread::currentThread(); });
        // A plain file is enough to play the device, because an extra port is listed by its
        // existence and is not opened.
        QFile device(later);
        QVERIFY(device.open(QIODevice::WriteOnly));
        device.close();
        // Nothing here calls refreshPorts(), so only the timer can find the new file. Three
        // intervals leave room for a slow poll.
        QTRY_VERIFY_WITH_TIMEOUT(manager.portList().contains(later), 3 * SerialPortManager::RefreshIntervalMs);
        QCOMPARE(seenOn, QThread::currentThread());

        // Going away while a poll runs: it is waited for and its answer dropped.
        auto *gone = new SerialPortManager;
        // The timer is a child of the manager and is found by its type. Firing it by hand starts a
        // poll now, so the delete below comes right after it.
        QTimer *timer = gone->findChild<QTimer *>();
        QVERIFY(timer);
        QVERIFY(QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection));
        delete gone;
        // Anything still queued from that poll is delivered here, where it must not reach the
        // deleted manager.
        QCoreApplication::processEvents();
    }

    // The weight panel's buttons put exactly the zero and tare commands on the line.
    void weightPanelSendsZeroAndTare()
    {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData("import Kelmor\nWeightDisplay {}\n", QUrl());
        std::unique_ptr<QObject> panel(component.create());
        QVERIFY2(panel, qPrintable(component.errorString()));

        SerialPortManager manager;
        QVERIFY(connectTo(manager, m_link));
        // The panel gets the manager as a property, so it talks to the real port object and not to
        // a mock.
        panel->setProperty("serialPort", QVariant::fromValue(&manager));
        // The signal is declared in QML and has no C++ member pointer, which leaves the string
        // form of the spy.
        QSignalSpy zeroRequested(panel.get(), SIGNAL(zeroRequested()));

        QVariant sent;
        // Functions written in QML return a QVariant, so the result has to be received as one.
        QVERIFY(QMetaObject::invokeMethod(panel.get(), "doZero", Q_RETURN_ARG(QVariant, sent)));
        QVERIFY(sent.toBool());
        QTRY_COMPARE(m_fromManager, QByteArray("AT+ZERO\r"));
        QVERIFY(QMetaObject::invokeMethod(panel.get(), "doTare", Q_RETURN_ARG(QVariant, sent)));
        // m_fromManager keeps growing, so this shows both commands in order and nothing between or
        // after them.
        QTRY_COMPARE(m_fromManager, QByteArray("AT+ZERO\rAT+TARE\r"));
        // "AT+TARE" and its carriage return are eight bytes.
        QCOMPARE(manager.statusMessage(), QStringLiteral("已发送 8 字节"));
        QCOMPARE(zeroRequested.count(), 0); // only the button emits it
    }

    // The simulator on its own pseudo-terminal: frames, replies, unplug and re-plug.
    void simulator()
    {
        // The simulator opens a terminal of its own. The link lies in a temporary folder, apart
        // from the one made by init().
        QTemporaryDir dir;
        const QString link = dir.filePath(QStringLiteral("scale"));
        QProcess sim;
        sim.setProgram(QDir(TestSupport::buildDir()).filePath(QStringLiteral("kelmor-scale-sim")));
        sim.setArguments({QStringLiteral("--link"), link, QStringLiteral("--rate"), QStringLiteral("30"),
                          QStringLiteral("--weight"), QStringLiteral("steady:1.25"),
                          QStringLiteral("--calibration-ms"), QStringLiteral("50")});
        sim.start();
        QVERIFY(sim.waitForStarted());
        // The simulator prints its ready line when the link can be used. Connecting before that
        // could fail on a missing path.
        QTRY_VERIFY(sim.canReadLine());
        QCOMPARE(sim.readLine().trimmed(), QByteArray("ready ") + QFile::encodeName(link));

        QJSEngine engine;
        QJSValue protocol = WeighProtocolScript::load(engine);
        // Calls a function of the protocol script by name, so the commands sent below are the ones
        // the script builds.
        auto call = [&](const char *fn, const QJSValueList &args = {}) {
            return protocol.property(QString::fromLatin1(fn)).call(args);
        };

        SerialPortManager manager;
        QVERIFY(connectTo(manager, link));
        // The connect may fall in the middle of a frame, so the test waits until the parser finds
        // a complete one.
        QTRY_VERIFY(call("parseLatestWeightFromBuffer", {manager.receivedData()}).isObject());
        const QJSValue frame = call("parseLatestWeightFromBuffer", {manager.receivedData()});
        QCOMPARE(frame.property(QStringLiteral("weight")).toNumber(), 1.25);
        QVERIFY(frame.property(QStringLiteral("stable")).toBool());

        auto expectReply = [&](const QString &command, const QString &reply) {
            // Clearing first keeps an "OK" from the previous command from passing as this reply.
            manager.clearReceivedData();
            manager.sendData(command, false);
            // The reply is searched for and not compared with the whole text, since weight frames
            // can arrive around it.
            QTRY_VERIFY2(manager.receivedData().contains(reply + QStringLiteral("\r\n")),
                         qPrintable(command + QStringLiteral(" -> ") + manager.receivedData()));
        };
        expectReply(call("tare").toString(), QStringLiteral("OK"));
        // After the tare the same load of 1.25 reads as zero; the query that follows returns the
        // 1.250 that was taken off.
        QTRY_COMPARE(call("parseLatestWeightFromBuffer", {manager.receivedData()}).property(QStringLiteral("weight")).toNumber(), 0.0);
        expectReply(call("qtarQuery").toString(), QStringLiteral("AT+QTAR=1.250"));
        // Each setting is read back by its query, which shows that the simulator stored it: false
        // comes back as 0, and the 2 set below as 2.
        expectReply(call("autoSet", {false}).toString(), QStringLiteral("OK"));
        expectReply(call("autoQuery").toString(), QStringLiteral("AT+AUTO=0"));
        expectReply(call("decSet", {2}).toString(), QStringLiteral("OK"));
        expectReply(call("decQuery", {QStringLiteral("\r\n")}).toString(), QStringLiteral("AT+DEC=2"));
        expectReply(call("versionQuery").toString(), QStringLiteral("V1.0.3"));
        expectReply(call("snQuery", {QStringLiteral("!")}).toString(), QStringLiteral("SN 102145"));
        expectReply(call("zcal").toString(), QStringLiteral("Completed, please proceed to the next step."));
        expectReply(call("wcalSet", {5000}).toString(), QStringLiteral("Calibration Complete"));
        expectReply(call("zero").toString(), QStringLiteral("OK"));
        // This command is written out by hand to show the answer to one that the simulator does
        // not know.
        expectReply(QStringLiteral("AT+NOPE\r"), QStringLiteral("ERROR"));
        // The two decimals follow from the setting made above.
        expectReply(call("weightQuery").toString(), QStringLiteral("ST000000.00,1,0"));

        // The simulator takes orders on its standard input. The manager is told nothing and must
        // notice the loss from the port itself.
        sim.write("unplug\n");
        QTRY_VERIFY2(!manager.isConnected(), sim.readAllStandardOutput() + sim.readAllStandardError());
        QVERIFY(!QFileInfo::exists(link));
        sim.write("replug\n");
        // The link must be back before connecting, because the order is carried out in another
        // process.
        QTRY_VERIFY(QFileInfo::exists(link));
        QVERIFY(connectTo(manager, link));
        expectReply(call("at").toString(), QStringLiteral("OK"));

        sim.write("quit\n");
        // A clean end means exit code 0 and no link left behind.
        QVERIFY(sim.waitForFinished(5000));
        QCOMPARE(sim.exitCode(), 0);
        QVERIFY(!QFileInfo::exists(link));
    }
};

// The weight panel test creates Qt Quick items, which need a GUI application and not just a core
// one.
QTEST_MAIN(TestSerialPortManager)
#include "tst_serialportmanager.moc"
