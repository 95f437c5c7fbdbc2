// The debug console's log keeps its cost per entry flat as it grows: once it is long, its
// text area builds the glyphs of only the lines near the view (the toolkit makes that choice
// only when the text is assigned, never on an edit in place).
#include "ItemSearch.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

// Loads a window holding a debug console into a fresh engine for each data row, feeds the log
// through its append function and reads from a flag on the text area whether the drawing mode for
// long text is on. init finds the console and its text area by object name, and the test checks
// the flag on a short log and again once the log has grown. cleanup drops both pointers together
// with the engine that owns the items.
class DebugConsole : public QObject
{
    Q_OBJECT

    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QObject *m_console = nullptr;
    QQuickItem *m_area = nullptr;

    int length() const { return m_area->property("length").toInt(); }

    void append(const QString &entry)
    {
        // A QML function with an untyped parameter takes a QVariant, so the string is passed as
        // one. A failed check here leaves only this helper, not the test.
        QVERIFY(QMetaObject::invokeMethod(m_console, "append", Q_ARG(QVariant, entry)));
    }

    bool drawsOnlyTheLinesInView() const { return m_area->flags().testFlag(QQuickItem::ItemObservesViewport); }

private slots:
    void init()
    {
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        m_engine->loadData("import QtQuick\nimport Kelmor\n"
                           "Window { width: 1280; height: 720; visible: true\n"
                           "  Debug { objectName: 'console'; anchors.fill: parent } }\n");
        QVERIFY(!m_engine->rootObjects().isEmpty());
        auto *window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        m_console = TestSupport::findNamed(window->contentItem(), QStringLiteral("console"));
        m_area = qobject_cast<QQuickItem *>(TestSupport::findNamed(m_console, QStringLiteral("debugLogArea")));
        QVERIFY(m_area);
        m_console->setProperty("visible", true);
        QTRY_VERIFY(TestSupport::findNamed(m_console, QStringLiteral("debugPanel"))->property("visible").toBool());
    }

    void cleanup()
    {
        m_engine.reset();
        m_console = nullptr;
        m_area = nullptr;
    }

    void longLogDrawsOnlyTheLinesInView_data()
    {
        QTest::addColumn<int>("entryChars");
        QTest::addColumn<int>("maxChars");
        QTest::addColumn<int>("entries");
        QTest::newRow("serial lines") << 60 << 200000 << 400;
        QTest::newRow("one request block longer than that") << 15000 << 200000 << 1;
        // 1000 entries of 60 characters come to at least 60000, twice the cap of 30000, so the log
        // has to drop text while it grows.
        QTest::newRow("cut at the cap") << 60 << 30000 << 1000;
    }

    void longLogDrawsOnlyTheLinesInView()
    {
        QFETCH(int, entryChars);
        QFETCH(int, maxChars);
        QFETCH(int, entries);
        m_console->setProperty("maxChars", maxChars);
        append(QStringLiteral("short"));
        QVERIFY(!drawsOnlyTheLinesInView());
        // The prefix is 21 characters long, so an entry has exactly entryChars characters: 60
        // gives 39 sevens.
        const QString entry = QStringLiteral("[SerialPort RX] TEXT ") + QString(entryChars - 21, QLatin1Char('7'));
        for (int i = 0; i < entries; ++i)
            append(entry);
        QVERIFY2(length() > 10000, qPrintable(QString::number(length())));
        QVERIFY(length() <= maxChars);
        QVERIFY(drawsOnlyTheLinesInView());
        // The newest entry must survive whole, also in the row where the cap cuts the log.
        QVERIFY(m_area->property("text").toString().endsWith(entry));
    }
};

QTEST_MAIN(DebugConsole)

#include "tst_debugconsole.moc"
