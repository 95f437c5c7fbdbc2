// The router's three error texts, as the console receives them. (Navigation itself is
// covered by the Qt Quick test of the same name.)
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

#include <memory>

// Each row of errorTexts_data() brings a setup statement, a route and the exact text that
// errorTexts() must see as a critical message.
class TestRouter : public QObject
{
    Q_OBJECT

private slots:
    void errorTexts_data()
    {
        // The setup column is script source. It is pasted into the test document as it stands, so
        // it can use the document's id `stack`.
        QTest::addColumn<QByteArray>("setup");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("message");
        // "/login" is in the route table, so here and in the last row only the stack can be the
        // cause of the error.
        QTest::newRow("no page stack") << QByteArray("Router.stackView = null") << QStringLiteral("/login")
                                       << QStringLiteral("Router.stackView is not set; call Router.setStackView(stackView) first.");
        QTest::newRow("route not in the table") << QByteArray("Router.setStackView(stack)") << QStringLiteral("/x")
                                                << QStringLiteral("Not Found Route /x");
        // A null route adds nothing to the fixed text, so the expected message ends in a space.
        QTest::newRow("empty route") << QByteArray("Router.setStackView(stack)") << QString()
                                     << QStringLiteral("Not Found Route ");
        // This object counts as a set stack view but has no push function, which gives a different
        // error from the null stack view of the first row.
        QTest::newRow("stack without push") << QByteArray("Router.setStackView({ depth: 0 })") << QStringLiteral("/login")
                                            << QStringLiteral("Router.stackView does not support push().");
    }

    void errorTexts()
    {
        QFETCH(QByteArray, setup);
        QFETCH(QString, route);
        QFETCH(QString, message);
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        // The setup statement runs after the table is assigned and before navigate(), so each
        // error comes from the navigate() call under the conditions of its row.
        component.setData("import QtQuick\nimport QtQuick.Controls\nimport Kelmor\n"
                          "Item {\n"
                          "  StackView { id: stack }\n"
                          "  Component { id: page; Item { property string _route; property var argument } }\n"
                          "  function go(route) {\n"
                          "    Router.routes = { '/login': page };\n"
                          "    " + setup + ";\n"
                          "    Router.navigate(route);\n"
                          "  }\n"
                          "}\n",
                          QUrl());
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        // This must stand before the call. QtTest fails the row if the message does not arrive, so
        // this line is the real check of the text.
        QTest::ignoreMessage(QtCriticalMsg, message.toUtf8().constData());
        QVERIFY(QMetaObject::invokeMethod(root.get(), "go", Q_ARG(QVariant, route)));
    }
};

QTEST_MAIN(TestRouter)
#include "tst_router.moc"
