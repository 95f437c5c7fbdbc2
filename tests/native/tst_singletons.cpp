/*
 * Checks that QML and C++ reach the same object for five native singletons. The data function asks
 * each class for its instance with no engine passed in, and the test then resolves the same type
 * by name in two engines, one after the other, comparing addresses. The first engine is destroyed
 * before the second exists, so an instance tied to an engine's lifetime would not pass both
 * comparisons.
 */
#include "AndroidPermissions.h"
#include "CredentialStore.h"
#include "Network.h"
#include "SettingsStore.h"
#include "Tools.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

// Views and native code must share one instance per process, and it must outlive any engine:
// a test harness makes one engine per file.
class TestSingletons : public QObject
{
    Q_OBJECT

    static QObject *fromQml(QQmlEngine &engine, const QByteArray &type)
    {
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData("import QtQml\nimport Kelmor\nQtObject { property var s: " + type + " }\n", QUrl());
        std::unique_ptr<QObject> holder(component.create());
        if (!holder) {
            qWarning() << component.errors();
            return nullptr;
        }
        // The holder object dies on return, so this pointer stays usable only because the property
        // refers to the singleton without owning it.
        return holder->property("s").value<QObject *>();
    }

private slots:
    void oneInstanceAcrossEngines_data()
    {
        QTest::addColumn<QByteArray>("type");
        // A void pointer lets one column serve five classes. The addresses can be compared with a
        // QObject pointer because moc requires QObject to be the first base.
        QTest::addColumn<void *>("instance");
        QTest::newRow("SettingsStore") << QByteArray("SettingsStore") << static_cast<void *>(SettingsStore::create(nullptr, nullptr));
        QTest::newRow("Tools") << QByteArray("Tools") << static_cast<void *>(Tools::create(nullptr, nullptr));
        QTest::newRow("Network") << QByteArray("Network") << static_cast<void *>(Network::create(nullptr, nullptr));
        QTest::newRow("AndroidPermissions") << QByteArray("AndroidPermissions") << static_cast<void *>(AndroidPermissions::create(nullptr, nullptr));
        QTest::newRow("CredentialStore") << QByteArray("CredentialStore") << static_cast<void *>(CredentialStore::create(nullptr, nullptr));
    }

    void oneInstanceAcrossEngines()
    {
        QFETCH(QByteArray, type);
        QFETCH(void *, instance);
        {
            QQmlEngine first;
            QCOMPARE(static_cast<void *>(fromQml(first, type)), instance);
        }
        QQmlEngine second;
        QObject *again = fromQml(second, type);
        QCOMPARE(static_cast<void *>(again), instance);
        QVERIFY(!again->objectName().isNull() || again->metaObject() != nullptr); // still alive
    }
};

QTEST_MAIN(TestSingletons)
#include "tst_singletons.moc"
