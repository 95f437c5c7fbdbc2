#include "TestSupport.h"

#include <QDir>
#include <QTest>

// The leak suppressions of the test suite are meant for the platform's libraries only: a
// block that the project's own code loses, also in a library's load-time constructor, must
// still be reported, while GLib's own allocator (which keeps blocks on purpose) stays quiet.
class TestLeakSuppressions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
#ifdef KELMOR_NO_LEAK_CHECKER
        QSKIP("the leak checker is only in sanitised builds");
#endif
    }

    void reports_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("atLoad");
        QTest::addColumn<bool>("reported");

        QTest::newRow("nothing lost") << QString() << false << false;
        QTest::newRow("plain malloc") << QStringLiteral("malloc") << false << true;
        QTest::newRow("in a library's load-time constructor") << QString() << true << true;
        QTest::newRow("GLib's allocator") << QStringLiteral("glib") << false << false;
    }

    void reports()
    {
        QFETCH(QString, mode);
        QFETCH(bool, atLoad);
        QFETCH(bool, reported);

        if (atLoad)
            qputenv("KELMOR_LEAK_PROBE_AT_LOAD", "1");
        else
            qunsetenv("KELMOR_LEAK_PROBE_AT_LOAD");
        QByteArray out;
        QByteArray err;
        const QString probe = QDir(TestSupport::buildDir()).filePath(QStringLiteral("kelmor_leak_probe"));
        const int code = TestSupport::runProgram(probe, mode.isEmpty() ? QStringList() : QStringList{mode},
                                                 TestSupport::buildDir(), 60000, &out, &err);
        qunsetenv("KELMOR_LEAK_PROBE_AT_LOAD");
        QVERIFY2(code != -1000, "the probe did not finish");
        QCOMPARE(err.contains("LeakSanitizer"), reported);
        QCOMPARE(code != 0, reported);
    }
};

QTEST_GUILESS_MAIN(TestLeakSuppressions)
#include "tst_leaksuppressions.moc"
