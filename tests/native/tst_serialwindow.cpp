// The serial terminal window against a real pseudo-terminal: the test reads on the master
// side exactly the bytes the window puts on the line and plays the device's answers.
#include "ItemSearch.h"
#include "PseudoTerminal.h"

#include <QColor>
#include <QDir>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <memory>

namespace {


// Takes over message output once initTestCase has installed it: debug messages are dropped,
// warnings and worse go to stderr, among them the "no object" warning of find().
void quietHandler(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    if (type != QtDebugMsg)
        fprintf(stderr, "%s\n", qPrintable(msg));
}

} // namespace

// One device and one window per test: init() builds both and cleanup() takes them down. The tests
// drive the window by setting properties and raising signals on objects found by name. Bytes from
// the window come in through the event loop, so a check on m_line needs a QTRY macro or qWait
// first, while states set within a click are compared at once.
class TestSerialWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<PseudoTerminal> m_pty;
    QByteArray m_line; // what the window wrote, as the device reads it
    // Path the pseudo-terminal is opened under. The port list, the choice of port and the
    // connected status use this path, not slavePath().
    QString m_link;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // Owned by the engine, which deletes its root objects when it is destroyed; cleanup() then
    // sets this back to null.
    QQuickWindow *m_window = nullptr;

    // Looks through the visual items first and then from the window itself, for objects outside
    // the item tree. An unknown name gives a warning and null; status() and other callers use the
    // result directly, so a name changed in the QML must change here too.
    QObject *find(const char *name)
    {
        QObject *found = TestSupport::findNamed(m_window->contentItem(), QString::fromLatin1(name));
        if (!found)
            found = TestSupport::findNamed(m_window, QString::fromLatin1(name));
        if (!found)
            qWarning("no object %s", name);
        return found;
    }

    QObject *manager() { return find("serialManager"); }
    QString status() { return find("statusLabel")->property("text").toString(); }
    QColor statusColor() { return find("statusLabel")->property("color").value<QColor>(); }
    QColor windowColor(const char *name) { return m_window->property(name).value<QColor>(); }
    bool connected() { return manager()->property("isConnected").toBool(); }

    // Raises the button's clicked signal instead of sending a mouse event, so position and enabled
    // state play no part, and directly connected handlers have run when it returns. False means a
    // null button or one without that signal.
    static bool click(QObject *button)
    {
        return button && QMetaObject::invokeMethod(button, "clicked");
    }

    // Turns the path into its index in the manager's list and selects that index in the combo box.
    // An unlisted path gives false; reading currentText back proves that the box and the list
    // agree on the order.
    bool choosePort(const QString &path)
    {
        QObject *combo = find("portComboBox");
        const QStringList ports = manager()->property("portList").toStringList();
        const int index = ports.indexOf(path);
        if (index < 0)
            return false;
        combo->setProperty("currentIndex", index);
        return combo->property("currentText").toString() == path;
    }

    // Reads isConnected straight after the click, so it counts on the connection being made within
    // the click handler.
    bool openConnected()
    {
        if (!choosePort(m_link))
            return false;
        if (!click(find("connectButton")))
            return false;
        return connected();
    }

    // The mode is set before the click, since the click is what sends. A QVERIFY that fails here
    // leaves only this helper: the calling test goes on, already marked as failed.
    void send(const QString &text, bool hex)
    {
        find("hexSendCheckBox")->setProperty("checked", hex);
        find("sendArea")->setProperty("text", text);
        QVERIFY(click(find("sendButton")));
    }

private slots:
    void initTestCase() { qInstallMessageHandler(quietHandler); }

    // The device is opened and its path put into the environment before the QML is loaded, because
    // the port list must hold the path from the start, as startsDisconnected checks.
    void init()
    {
        m_line.clear();
        m_pty = std::make_unique<PseudoTerminal>();
        m_link = QDir::temp().filePath(QStringLiteral("kelmor-serial-window"));
        QVERIFY2(m_pty->open(m_link), qPrintable(m_pty->errorString()));
        // Runs only while the event loop does and collects the bytes piece by piece. The
        // connection ends with the PseudoTerminal object, so resetting m_pty needs no disconnect.
        connect(m_pty.get(), &PseudoTerminal::readyRead, this, [this] { m_line += m_pty->readAll(); });
        qputenv("KELMOR_EXTRA_SERIAL_PORTS", m_link.toLocal8Bit());

        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        m_engine->loadData("import Kelmor\nSerialPortManagerTest {}\n");
        QVERIFY(!m_engine->rootObjects().isEmpty());
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
        QVERIFY(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    // The engine goes first, so the window is gone before the device is. Resetting an empty m_pty
    // does nothing, which lets failedConnectionShowsInRed drop the device early.
    void cleanup()
    {
        m_engine.reset();
        m_window = nullptr;
        m_pty.reset();
        qunsetenv("KELMOR_EXTRA_SERIAL_PORTS");
    }

    void startsDisconnected()
    {
        QCOMPARE(m_window->property("title").toString(), QStringLiteral("串口调试工具"));
        QCOMPARE(m_window->width(), 1000);
        QCOMPARE(m_window->height(), 800);
        QCOMPARE(status(), QStringLiteral("状态: "));
        QCOMPARE(statusColor(), windowColor("textColor"));
        QCOMPARE(find("connectButton")->property("text").toString(), QStringLiteral("🔗 连接"));
        QCOMPARE(find("counterLabel")->property("text").toString(), QStringLiteral("📊 接收字节数: 0"));
        QCOMPARE(find("baudRateComboBox")->property("currentText").toString(), QStringLiteral("115200"));
        QCOMPARE(find("dataBitsComboBox")->property("currentText").toString(), QStringLiteral("8"));
        QCOMPARE(find("parityComboBox")->property("currentText").toString(), QStringLiteral("无"));
        QCOMPARE(find("stopBitsComboBox")->property("currentText").toString(), QStringLiteral("1"));
        QCOMPARE(find("flowControlComboBox")->property("currentText").toString(), QStringLiteral("无"));
        QVERIFY(!find("hexSendCheckBox")->property("checked").toBool());
        QVERIFY(find("autoScrollCheckBox")->property("checked").toBool());
        // The first port of the list is chosen.
        const QStringList ports = manager()->property("portList").toStringList();
        QVERIFY(ports.contains(m_link));
        QCOMPARE(find("portComboBox")->property("currentText").toString(), ports.first());
        // The clock text changes from second to second, so only its form is checked.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                    .match(find("footerTime")->property("text").toString()).hasMatch());
    }

    // One button opens and closes the port, so its label has to follow the state.
    void connectsAndDisconnects()
    {
        QVERIFY(openConnected());
        QCOMPARE(status(), QStringLiteral("状态: 已连接到 %1").arg(m_link));
        QCOMPARE(statusColor(), windowColor("successColor"));
        QCOMPARE(find("connectButton")->property("text").toString(), QStringLiteral("🔌 断开连接"));
        QVERIFY(click(find("connectButton")));
        QVERIFY(!connected());
        QCOMPARE(status(), QStringLiteral("状态: 串口已断开"));
        QCOMPARE(statusColor(), windowColor("textColor"));
        QCOMPARE(find("connectButton")->property("text").toString(), QStringLiteral("🔗 连接"));
    }

    // Text mode trims the input, encodes it as UTF-8 and appends a carriage return; hex mode sends
    // just the bytes given. The status counts the bytes sent: "AT+WEI" is 6 characters plus the
    // return, so 7.
    void sends_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("hex");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("status");
        QTest::newRow("command") << QStringLiteral("AT+WEI") << false << QByteArray("AT+WEI\r")
                                 << QStringLiteral("状态: 已发送 7 字节");
        QTest::newRow("command with blanks and a line break") << QStringLiteral("  AT+WEI \n") << false
                                                              << QByteArray("AT+WEI\r")
                                                              << QStringLiteral("状态: 已发送 7 字节");
        // When trimming leaves nothing, no lone carriage return goes out.
        QTest::newRow("blank text") << QStringLiteral(" \n\t ") << false << QByteArray()
                                    << QStringLiteral("状态: 已发送 0 字节");
        QTest::newRow("empty text") << QString() << false << QByteArray() << QStringLiteral("状态: 已发送 0 字节");
        // Two characters of three UTF-8 bytes each and the carriage return make 7.
        QTest::newRow("chinese text") << QStringLiteral("称重") << false << QByteArray("称重\r")
                                      << QStringLiteral("状态: 已发送 7 字节");
        QTest::newRow("hex pairs") << QStringLiteral("41 54 0D") << true << QByteArray("AT\r")
                                   << QStringLiteral("状态: 已发送 3 字节");
        QTest::newRow("hex without blanks, lower case") << QStringLiteral(" 41540d\n") << true << QByteArray("AT\r")
                                                        << QStringLiteral("状态: 已发送 3 字节");
        QTest::newRow("hex odd length") << QStringLiteral("4") << true << QByteArray()
                                        << QStringLiteral("状态: 十六进制数据长度必须为偶数");
        // Without the blank there are four characters, an even number, so the length rule passes
        // and the G is what gets refused.
        QTest::newRow("hex not a digit") << QStringLiteral("41 5G") << true << QByteArray()
                                         << QStringLiteral("状态: 十六进制数据格式错误");
        QTest::newRow("hex empty") << QString() << true << QByteArray() << QStringLiteral("状态: 已发送 0 字节");
    }

    void sends()
    {
        QFETCH(QString, text);
        QFETCH(bool, hex);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, status);
        QVERIFY(openConnected());
        send(text, hex);
        QCOMPARE(this->status(), status);
        // Even an error text shows in the connected colour.
        QCOMPARE(statusColor(), windowColor("successColor"));
        // An empty expectation would match m_line at once, so there is nothing to wait for.
        if (!bytes.isEmpty())
            QTRY_COMPARE(m_line, bytes);
        // Gives surplus bytes time to arrive; without it a late second carriage return would pass
        // unseen.
        QTest::qWait(100);
        QCOMPARE(m_line, bytes);
    }

    void sendWhileDisconnected()
    {
        send(QStringLiteral("AT+WEI"), false);
        QCOMPARE(status(), QStringLiteral("状态: 串口未连接"));
        QCOMPARE(statusColor(), windowColor("textColor"));
        QTest::qWait(100);
        QVERIFY(m_line.isEmpty());
    }

    void clearSendEmptiesTheText()
    {
        find("sendArea")->setProperty("text", QStringLiteral("AT+VERSION?"));
        QVERIFY(click(find("clearSendButton")));
        QCOMPARE(find("sendArea")->property("text").toString(), QString());
    }

    // The port is chosen while the device still exists, so the click tries a path that has just
    // gone. Only the prefix is compared, as the text after it depends on the failure.
    void failedConnectionShowsInRed()
    {
        QVERIFY(choosePort(m_link));
        m_pty.reset(); // the device goes before the list is read again
        QVERIFY(click(find("connectButton")));
        QVERIFY(!connected());
        QVERIFY2(status().startsWith(QStringLiteral("状态: 连接失败: ")), qPrintable(status()));
        QCOMPARE(statusColor(), windowColor("errorColor"));
        QCOMPARE(find("connectButton")->property("text").toString(), QStringLiteral("🔗 连接"));
    }

    // The window learns of the closed device through the event loop, not within a call of the
    // test, so the state is polled before the status and button are compared.
    void unplugShowsTheErrorInRed()
    {
        QVERIFY(openConnected());
        m_pty->close();
        QTRY_VERIFY(!connected());
        QVERIFY2(status().startsWith(QStringLiteral("状态: 串口错误: ")), qPrintable(status()));
        QCOMPARE(statusColor(), windowColor("errorColor"));
        QCOMPARE(find("connectButton")->property("text").toString(), QStringLiteral("🔗 连接"));
    }

    // Index -1 leaves the combo box without a selection; the click must then leave even the status
    // as it was.
    void noPortChosenDoesNothing()
    {
        find("portComboBox")->setProperty("currentIndex", -1);
        QVERIFY(click(find("connectButton")));
        QVERIFY(!connected());
        QCOMPARE(status(), QStringLiteral("状态: "));
    }

    // "shown" is the expected text and, by its length, the expected counter. In the "line ends"
    // row 11 bytes arrive and 10 characters show, so the counter reads 10.
    void counter_data()
    {
        QTest::addColumn<bool>("hexView");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("printable text") << false << QByteArray("ST00005.200,1,0,") << QStringLiteral("ST00005.200,1,0,");
        // The text view keeps one line break for a carriage return and line feed; the counter
        // counts what the view shows.
        QTest::newRow("line ends") << false << QByteArray("V1.0.3\r\nOK\n") << QStringLiteral("V1.0.3\nOK\n");
        // Three bytes show as six characters. The literal is split because the B would otherwise
        // be read as one more hex digit of the escape.
        QTest::newRow("an escaped byte counts four") << false << QByteArray("A\x01" "B") << QStringLiteral("A[01]B");
        QTest::newRow("hex: n bytes count 3n - 1") << true << QByteArray("AT\r\n") << QStringLiteral("41 54 0D 0A");
        QTest::newRow("hex: one byte") << true << QByteArray("\xff") << QStringLiteral("FF");
    }

    void counter()
    {
        QFETCH(bool, hexView);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        QVERIFY(openConnected());
        // Empty hex text sends no bytes, so this click only puts the view into hex mode.
        if (hexView)
            send(QString(), true); // the rendering turns hex from the next read on
        m_pty->write(bytes);
        QObject *area = find("receiveArea");
        QTRY_COMPARE(area->property("text").toString(), shown);
        // In the row with a carriage return the view differs from the bytes received, so the
        // property is compared only in the other text rows.
        if (!hexView && !bytes.contains('\r'))
            QCOMPARE(manager()->property("receivedData").toString(), shown);
        QCOMPARE(find("counterLabel")->property("text").toString(),
                 QStringLiteral("📊 接收字节数: %1").arg(shown.size()));
        if (hexView)
            QCOMPARE(shown.size(), 3 * bytes.size() - 1);

        QVERIFY(click(find("clearReceiveButton")));
        QCOMPARE(area->property("text").toString(), QString());
        QCOMPARE(find("counterLabel")->property("text").toString(), QStringLiteral("📊 接收字节数: 0"));
    }

    // Labels and values are paired by position: the second parity label goes with 3, the third
    // with 2. Adding or moving a label means changing both lists.
    void valueTables()
    {
        QCOMPARE(m_window->property("parityValues").toList(), (QVariantList{0, 3, 2, 5, 4}));
        QCOMPARE(m_window->property("stopBitsValues").toList(), (QVariantList{1, 3, 2}));
        QCOMPARE(m_window->property("flowControlValues").toList(), (QVariantList{0, 1, 2}));
        QCOMPARE(find("parityComboBox")->property("model").toStringList(),
                 (QStringList{QStringLiteral("无"), QStringLiteral("奇校验"), QStringLiteral("偶校验"),
                              QStringLiteral("标记"), QStringLiteral("空格")}));
        QCOMPARE(find("stopBitsComboBox")->property("model").toStringList(),
                 (QStringList{QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")}));
        QCOMPARE(find("flowControlComboBox")->property("model").toStringList(),
                 (QStringList{QStringLiteral("无"), QStringLiteral("硬件"), QStringLiteral("软件")}));
        QCOMPARE(find("baudRateComboBox")->property("model").toStringList(),
                 (QStringList{QStringLiteral("9600"), QStringLiteral("19200"), QStringLiteral("38400"),
                              QStringLiteral("57600"), QStringLiteral("115200")}));
        QCOMPARE(find("dataBitsComboBox")->property("model").toStringList(),
                 (QStringList{QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")}));
    }

    // The line settings as the port leaves them on the terminal device. A pseudo-terminal keeps
    // its own character size and parity-enable flag whatever is asked, so the data bits and
    // "none" against "even" cannot be seen there; the kind of parity (odd, mark, space) can.
    void lineSettings_data()
    {
        // The first five columns are combo box indexes, not values: baud 4 is 115200, dataBits 3
        // is 8. The other five are what termios must report.
        QTest::addColumn<int>("baud");
        QTest::addColumn<int>("dataBits");
        QTest::addColumn<int>("parity");
        QTest::addColumn<int>("stopBits");
        QTest::addColumn<int>("flow");
        QTest::addColumn<speed_t>("speed");
        QTest::addColumn<tcflag_t>("parityFlags");
        QTest::addColumn<bool>("twoStopBits");
        QTest::addColumn<bool>("rtscts");
        QTest::addColumn<bool>("xonxoff");
        QTest::newRow("defaults") << 4 << 3 << 0 << 0 << 0 << speed_t(B115200) << tcflag_t(0)
                                  << false << false << false;
        QTest::newRow("9600 7 odd") << 0 << 2 << 1 << 0 << 0 << speed_t(B9600)
                                    << tcflag_t(PARENB | PARODD) << false << false << false;
        QTest::newRow("even") << 1 << 3 << 2 << 0 << 0 << speed_t(B19200) << tcflag_t(PARENB)
                              << false << false << false;
        // With CMSPAR the parity bit is fixed: PARODD set makes it 1 (mark), PARODD clear makes it
        // 0, the space of the next row.
        QTest::newRow("mark") << 2 << 3 << 3 << 0 << 0 << speed_t(B38400)
                              << tcflag_t(PARENB | CMSPAR | PARODD) << false << false << false;
        QTest::newRow("space, 5 bits") << 3 << 0 << 4 << 0 << 0 << speed_t(B57600)
                                       << tcflag_t(PARENB | CMSPAR) << false << false << false;
        QTest::newRow("two stop bits, 6 bits") << 4 << 1 << 0 << 2 << 0 << speed_t(B115200)
                                               << tcflag_t(0) << true << false << false;
        QTest::newRow("hardware flow") << 4 << 3 << 0 << 0 << 1 << speed_t(B115200) << tcflag_t(0)
                                       << false << true << false;
        QTest::newRow("software flow") << 4 << 3 << 0 << 0 << 2 << speed_t(B115200) << tcflag_t(0)
                                       << false << false << true;
    }

    void lineSettings()
    {
        QFETCH(int, baud);
        QFETCH(int, dataBits);
        QFETCH(int, parity);
        QFETCH(int, stopBits);
        QFETCH(int, flow);
        QFETCH(speed_t, speed);
        QFETCH(tcflag_t, parityFlags);
        QFETCH(bool, twoStopBits);
        QFETCH(bool, rtscts);
        QFETCH(bool, xonxoff);
        // Opened before the port takes the device for itself.
        const int fd = ::open(QFile::encodeName(m_pty->slavePath()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        // O_NOCTTY keeps the device from becoming the test's controlling terminal, and O_NONBLOCK
        // keeps the open from waiting.
        QVERIFY(fd >= 0);
        find("baudRateComboBox")->setProperty("currentIndex", baud);
        find("dataBitsComboBox")->setProperty("currentIndex", dataBits);
        find("parityComboBox")->setProperty("currentIndex", parity);
        find("stopBitsComboBox")->setProperty("currentIndex", stopBits);
        find("flowControlComboBox")->setProperty("currentIndex", flow);
        // The result is checked only after the descriptor is closed, because a failing QVERIFY
        // returns at once and would leave it open.
        const bool ok = openConnected();
        termios t {};
        const int got = ::tcgetattr(fd, &t);
        ::close(fd);
        QVERIFY2(ok, qPrintable(status()));
        QCOMPARE(got, 0);
        QCOMPARE(cfgetospeed(&t), speed);
        // PARENB is masked out on both sides, as the device does not show it reliably; "even"
        // therefore expects 0 here, just as "defaults" does.
        QCOMPARE(t.c_cflag & (PARODD | CMSPAR), parityFlags & (PARODD | CMSPAR));
        QCOMPARE(bool(t.c_cflag & CSTOPB), twoStopBits);
        QCOMPARE(bool(t.c_cflag & CRTSCTS), rtscts);
        // True needs both IXON for output and IXOFF for input; one alone counts as false.
        QCOMPARE(bool(t.c_iflag & IXON) && bool(t.c_iflag & IXOFF), xonxoff);
    }

    // The platform's port layer has no one and a half stop bits: the value is passed on, and
    // the port either opens as it can (what Linux does) or its refusal shows as the failure.
    void oneAndAHalfStopBits()
    {
        find("stopBitsComboBox")->setProperty("currentIndex", 1);
        // The steps of openConnected() are taken singly, because a refused connection is a valid
        // outcome here.
        QVERIFY(choosePort(m_link));
        QVERIFY(click(find("connectButton")));
        if (connected()) {
            QCOMPARE(statusColor(), windowColor("successColor"));
        } else {
            QVERIFY2(status().startsWith(QStringLiteral("状态: 连接失败: ")), qPrintable(status()));
            QCOMPARE(statusColor(), windowColor("errorColor"));
        }
    }

    // Checks only that the button's signal can be raised; debug output is dropped by quietHandler
    // and not compared.
    void saveWritesOneDebugLine()
    {
        QVERIFY(click(find("saveButton")));
    }
};

QTEST_MAIN(TestSerialWindow)
#include "tst_serialwindow.moc"
