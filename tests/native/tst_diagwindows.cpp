// What the diagnostic windows hand to the world outside the scene: console lines, the
// clipboard, a QR code a real decoder reads; and the developer launcher that opens them.
#include "TestSupport.h"
#include "ItemSearch.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Opens one diagnostic window per test by its QML type name, drives its controls by object name
// and checks what leaves the scene. Console output is caught by a message handler that is
// installed for the whole run and fills a list shared by all tests; the list and the clipboard are
// emptied before each test. Clicks are raised as signals, not as mouse events. The last tests
// start the launcher as a separate process and judge it by its exit code, its error output and the
// screenshot it writes.
QStringList g_messages;
QtMessageHandler g_previous = nullptr;

void recordMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    g_messages.append(message);
    // Passing the message on keeps it in the normal test output as well.
    if (g_previous)
        g_previous(type, context, message);
}


QStringList linesContaining(const QString &text)
{
    QStringList found;
    // as_const keeps the loop from detaching the shared list and copying it.
    for (const QString &m : std::as_const(g_messages)) {
        if (m.contains(text))
            found.append(m);
    }
    return found;
}

} // namespace

class DiagWindows : public QObject
{
    Q_OBJECT

    std::unique_ptr<QQmlApplicationEngine> m_engine;

    // Returns null when the type cannot be loaded, when its root is not a window or when the
    // window is never shown, so one check in the test covers all three. The window belongs to
    // m_engine and is valid only until cleanup or the next call.
    QQuickWindow *open(const QString &name)
    {
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        m_engine->loadData(QStringLiteral("import Kelmor\n%1 {}\n").arg(name).toUtf8());
        if (m_engine->rootObjects().isEmpty())
            return nullptr;
        auto *window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
        if (window && !QTest::qWaitForWindowExposed(window))
            return nullptr;
        return window;
    }

    QObject *find(QQuickWindow *window, const char *name)
    {
        // Looks among the visual items first and then from the window itself, for objects that are
        // not part of the item tree.
        QObject *found = TestSupport::findNamed(window->contentItem(), QString::fromLatin1(name));
        return found ? found : TestSupport::findNamed(window, QString::fromLatin1(name));
    }

    static void click(QObject *button)
    {
        QVERIFY(button);
        // Raising the signal runs the button's handler wherever the button lies and even if it is
        // disabled. A failed check leaves only this helper, so the test goes on to its own
        // comparison.
        QVERIFY(QMetaObject::invokeMethod(button, "clicked"));
    }

    QString launcher() const
    {
        return TestSupport::buildDir() + QStringLiteral("/kelmor-diag-window");
    }

private slots:
    void initTestCase()
    {
        // Installed once and kept until cleanupTestCase. It has to be in place before a window
        // loads, because some lines are printed during loading.
        g_previous = qInstallMessageHandler(recordMessage);
    }

    void init()
    {
        g_messages.clear();
        QGuiApplication::clipboard()->clear();
    }

    void cleanup()
    {
        m_engine.reset();
    }

    void cleanupTestCase()
    {
        // Puts back the handler that was active before, so nothing writes to the list after the
        // last test.
        qInstallMessageHandler(g_previous);
    }

    void qrPrintsItsParametersOnOneLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("fgIndex");
        QTest::addColumn<int>("bgIndex");
        QTest::addColumn<QString>("line");
        // Null text, size 0 and index -1 all mean that the control is left alone, so this row
        // shows the defaults of the window.
        QTest::newRow("at start") << QString() << 0 << -1 << -1
                                  << QStringLiteral("text= Hello, Kelmor QR! size= 220 fg= #000000 bg= #ffffff");
        QTest::newRow("edited") << QStringLiteral("abc 123") << 300 << 1 << 2
                                << QStringLiteral("text= abc 123 size= 300 fg= #1565c0 bg= #e5e5e5");
        // Empty but not null, so the text is really cleared. The two spaces after text= are the
        // separators on either side of the empty value.
        QTest::newRow("empty text") << QStringLiteral("") << 64 << 4 << 1
                                    << QStringLiteral("text=  size= 64 fg= #ad1457 bg= #fff59d");
    }

    void qrPrintsItsParametersOnOneLine()
    {
        QFETCH(QString, text);
        QFETCH(int, size);
        QFETCH(int, fgIndex);
        QFETCH(int, bgIndex);
        QFETCH(QString, line);
        QQuickWindow *window = open(QStringLiteral("QrCodeItemTest"));
        QVERIFY(window);
        if (!text.isNull())
            QVERIFY(find(window, "input")->setProperty("text", text));
        if (size > 0)
            QVERIFY(find(window, "sizeBox")->setProperty("value", size));
        // Only the signal with its index is sent; the combo box's own current index stays as it
        // was, so the colour has to follow from the argument.
        if (fgIndex >= 0)
            QVERIFY(QMetaObject::invokeMethod(find(window, "fgCombo"), "activated", Q_ARG(int, fgIndex)));
        if (bgIndex >= 0)
            QVERIFY(QMetaObject::invokeMethod(find(window, "bgCombo"), "activated", Q_ARG(int, bgIndex)));
        // Discards whatever loading and editing printed, so that the comparison below can demand
        // exactly one line.
        g_messages.clear();
        click(find(window, "printButton"));
        QCOMPARE(g_messages, QStringList{line});
    }

    void qrCopiesTheEditedText()
    {
        QQuickWindow *window = open(QStringLiteral("QrCodeItemTest"));
        QVERIFY(window);
        click(find(window, "copyButton"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Hello, Kelmor QR!"));
        // Text outside ASCII shows that the copy is not narrowed on its way to the clipboard.
        QVERIFY(find(window, "input")->setProperty("text", QStringLiteral("收货单 RK-0001")));
        click(find(window, "copyButton"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("收货单 RK-0001"));
    }

    // The panel around the code is light enough to serve as its quiet zone; a white frame is
    // added all the same.
    void qrDefaultCodeDecodes()
    {
        const QString zbar = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
        QVERIFY2(!zbar.isEmpty(), "zbarimg (package zbar-tools) is needed: run scripts/setup.sh");
        QQuickWindow *window = open(QStringLiteral("QrCodeItemTest"));
        QVERIFY(window);
        auto *panel = qobject_cast<QQuickItem *>(find(window, "panel"));
        QVERIFY(panel);
        const QImage shot = window->grabWindow();
        QVERIFY(!shot.isNull());
        // The grab covers the whole window, so the panel's rectangle is needed in scene
        // coordinates. toAlignedRect rounds outwards and so cuts off no edge pixels.
        const QRect area = panel->mapRectToScene(QRectF(0, 0, panel->width(), panel->height())).toAlignedRect();
        const QImage code = shot.copy(area);

        // 80 pixels more in each direction and drawing at 40, 40 give a white border of 40 pixels
        // on all four sides.
        QImage framed(code.size() + QSize(80, 80), QImage::Format_RGB32);
        framed.fill(Qt::white);
        QPainter painter(&framed);
        painter.drawImage(40, 40, code);
        // The painter has to be finished before the image is saved.
        painter.end();
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("window.png"));
        QVERIFY(framed.save(file));
        QByteArray out;
        QByteArray err;
        // With --raw the decoder prints the content without the symbol type in front, so after
        // trimming the line end the output can be compared directly.
        const int exit = TestSupport::runProgram(zbar, {QStringLiteral("--quiet"), QStringLiteral("--raw"), file},
                                                 dir.path(), 20000, &out, &err);
        QVERIFY2(exit == 0, err.constData());
        QCOMPARE(QString::fromUtf8(out).trimmed(), QStringLiteral("Hello, Kelmor QR!"));
    }

    void iconsWindowCountsOnOneLine()
    {
        QQuickWindow *window = open(QStringLiteral("IconsTest"));
        QVERIFY(window);
        // The line is printed while the window loads, so the list must not be cleared after open
        // as other tests do.
        const QStringList lines = linesContaining(QStringLiteral("Icon count:"));
        QCOMPARE(lines.size(), 1);
        // The count is exact, so a changed icon set needs a new number here. The font status may
        // be any value from 0 to 3.
        QVERIFY2(QRegularExpression(QStringLiteral("^Icon count: 4532 Font status: [0-3]$")).match(lines.first()).hasMatch(),
                 qPrintable(lines.first()));
    }

    void numericKeypadCopiesTheInput()
    {
        QQuickWindow *window = open(QStringLiteral("NumericKeypadTest"));
        QVERIFY(window);
        QObject *keypad = find(window, "keypad");
        QVERIFY(keypad);
        // The keys go in one by one, as a user would press them. An untyped QML parameter expects
        // a QVariant, so the string is wrapped in one.
        for (const char *key : {"1", ".", "5"})
            QVERIFY(QMetaObject::invokeMethod(keypad, "pressKey", Q_ARG(QVariant, QString::fromLatin1(key))));
        click(find(window, "copyButton"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("1.5"));
    }

    // After the dual-mode router window the program's own routes are gone.
    void dualModeRouterWindowRemovesTheProgramsRoutes()
    {
        QQuickWindow *window = open(QStringLiteral("RouterDualModeTest"));
        QVERIFY(window);
        QQmlExpression navigate(qmlContext(window), window, QStringLiteral("Router.navigate('/login')"));
        g_messages.clear();
        // An unknown route is not a script error: the router only prints a line. That is why
        // hasError must be false and the proof is in the recorded messages.
        navigate.evaluate();
        QVERIFY(!navigate.hasError());
        QCOMPARE(linesContaining(QStringLiteral("Not Found Route")), QStringList{QStringLiteral("Not Found Route /login")});
    }

    void settingsWindowRefusesBadFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("broken") << QByteArray("{\"demo/key\": ");
        // This row and the next are valid JSON, but their top level is not an object, so there are
        // no keys to take over.
        QTest::newRow("an array") << QByteArray("[{\"demo/key\": \"x\"}]");
        QTest::newRow("a text") << QByteArray("\"demo/key\"");
        QTest::newRow("not UTF-8 JSON") << QByteArray("\xff\xfe{}");
    }

    void settingsWindowRefusesBadFiles()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("bad.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closing writes out the buffered bytes before the window reads the file.
        file.close();
        QQuickWindow *window = open(QStringLiteral("SettingsStoreTest"));
        QVERIFY(window);
        QVERIFY(find(window, "pathField")->setProperty("text", path));
        // Shows that the edited text has reached the property; otherwise the buttons would work on
        // another path and the test would prove nothing.
        QCOMPARE(window->property("jsonPath").toString(), path);
        for (const char *button : {"mergeJsonButton", "replaceJsonButton"}) {
            // Both keys are set anew for each button. The second one catches a replace that
            // empties the store before it finds the file unusable.
            QQmlExpression prepare(qmlContext(window), window,
                                   QStringLiteral("SettingsStore.clear(), SettingsStore.setValue('demo/key', 'before'),"
                                                  " SettingsStore.setValue('other/key', 'stays')"));
            prepare.evaluate();
            QVERIFY(!prepare.hasError());
            click(find(window, button));
            QQmlExpression check(qmlContext(window), window,
                                 QStringLiteral("SettingsStore.value('demo/key') + '|' + SettingsStore.value('other/key')"));
            QCOMPARE(check.evaluate().toString(), QStringLiteral("before|stays"));
            // The status still reports the old value, so the refusal is visible in the window as
            // well as in the store.
            QCOMPARE(window->property("statusText").toString(), QStringLiteral("value(demo/key) -> before"));
        }
        // Leaves no demo keys behind for the next row or test.
        QQmlExpression clear(qmlContext(window), window, QStringLiteral("SettingsStore.clear()"));
        clear.evaluate();
    }

    void launcherOpensAWindow()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("ui.png"));
        QByteArray out;
        QByteArray err;
        // The launcher takes its picture and ends by itself; the limit of 60 seconds only catches
        // one that hangs.
        const int exit = TestSupport::runProgram(launcher(),
                                                 {QStringLiteral("--screenshot"), file, QStringLiteral("--delay"),
                                                  QStringLiteral("300"), QStringLiteral("--quit-after"),
                                                  QStringLiteral("0"), QStringLiteral("UITest")},
                                                 dir.path(), 60000, &out, &err);
        QVERIFY2(exit == 0, err.constData());
        const QImage image(file);
        QCOMPARE(image.size(), QSize(1024, 768));
        // The point lies at the left edge, halfway down the 768 rows. Its colour shows that the
        // window was really drawn, which the image size alone does not.
        QCOMPARE(QColor(image.pixel(5, 384)), QColor(Qt::red));
    }

    void launcherRefuses_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("no name") << QStringList{} << QStringLiteral("give exactly one window name");
        QTest::newRow("two names") << QStringList{QStringLiteral("UITest"), QStringLiteral("IconsTest")}
                                   << QStringLiteral("give exactly one window name");
        // Contains the name of a real window, but the argument as a whole is not a name and must
        // be refused before anything is loaded.
        QTest::newRow("not a type name") << QStringList{QStringLiteral("UITest {} Item")}
                                         << QStringLiteral("not a type name");
        QTest::newRow("lower case") << QStringList{QStringLiteral("uiTest")} << QStringLiteral("not a type name");
        // Well formed, so it passes the check on the name and fails only when the window is to be
        // created. ConfirmDialog below gets one step further: it can be created but is not a
        // window.
        QTest::newRow("no such window") << QStringList{QStringLiteral("NoSuchWindow")}
                                        << QStringLiteral("could not be created");
        QTest::newRow("not a window") << QStringList{QStringLiteral("ConfirmDialog")}
                                      << QStringLiteral("is not a window");
    }

    void launcherRefuses()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        QByteArray err;
        const int exit = TestSupport::runProgram(launcher(), arguments, QDir::tempPath(), 60000, nullptr, &err);
        // All refusals share one exit code, so only the message tells which check stopped the
        // launcher.
        QCOMPARE(exit, 2);
        QVERIFY2(QString::fromUtf8(err).contains(message), err.constData());
    }
};

QTEST_MAIN(DiagWindows)
#include "tst_diagwindows.moc"
