/*
 * Runs the start-up probe as a child process and judges it from outside, by exit code, standard
 * output and standard error. Each test makes its own empty temporary folder as the working
 * directory, starts the probe with different arguments and waits for the result. On the two runs
 * that should succeed, the probe's last output line is a JSON object describing the window and
 * page stack; the broken run is judged by its exit code and error text.
 */
#include "TestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

// Start-up as a separate process, run from a folder that holds nothing of the project,
// so every document must come from the compiled-in resources.
class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void normalStartShowsLoginAndClosesWithZero()
    {
        QTemporaryDir elsewhere;
        QByteArray out, err;
        const int code = TestSupport::runProgram(TestSupport::buildDir() + "/kelmor_startup_probe", {},
                                                 elsewhere.path(), 60000, &out, &err);
        QVERIFY2(code == 0, err.constData());
        // Only the last line is parsed, so the probe may print other lines before it. Trimming
        // comes first because a final newline would otherwise leave an empty last piece.
        const QJsonObject r = QJsonDocument::fromJson(out.trimmed().split('\n').last()).object();
        QCOMPARE(r["organizationName"].toString(), QStringLiteral("Kelmor"));
        QCOMPARE(r["applicationName"].toString(), QStringLiteral("Kelmor"));
        QCOMPARE(r["applicationVersion"].toString(), QString());
        QCOMPARE(r["rootCount"].toInt(), 1);
        QCOMPARE(r["width"].toInt(), 1280);
        QCOMPARE(r["height"].toInt(), 720);
        QCOMPARE(r["title"].toString(), QStringLiteral("智能称重"));
        QVERIFY(r["visible"].toBool());
        QCOMPARE(r["depth"].toInt(), 1);
        QCOMPARE(r["pageRoute"].toString(), QStringLiteral("/login"));
        QCOMPARE(r["pageArgument"].toString(), QStringLiteral("{}"));
        // The list is compared as text, so the order of the routes and the spacing count too.
        QCOMPARE(r["routes"].toString(), QStringLiteral("[\"/login\",\"/home\"]"));
        QCOMPARE(r["overlayZ"].toDouble(), 10000.0);
        QCOMPARE(r["overlayPublished"].toString(), QStringLiteral("true"));
        QCOMPARE(r["overlayVisible"].toString(), QStringLiteral("false"));
        QCOMPARE(r["apiContext"].toString(), QStringLiteral("true,true,true"));
        QCOMPARE(r["mainUrl"].toString(), QStringLiteral("qrc:/qt/qml/Kelmor/src/qml/Main.qml"));
        QCOMPARE(r["pageUrl"].toString(), QStringLiteral("qrc:/qt/qml/Kelmor/src/qml/views/Login.qml"));
    }

    void backOnTheLastPageEndsWithZero()
    {
        QTemporaryDir elsewhere;
        QByteArray out, err;
        const int code = TestSupport::runProgram(TestSupport::buildDir() + "/kelmor_startup_probe",
                                                 { "--back" }, elsewhere.path(), 60000, &out, &err);
        QVERIFY2(code == 0, err.constData());
        const QJsonObject r = QJsonDocument::fromJson(out.trimmed().split('\n').last()).object();
        QCOMPARE(r["depthAfterHome"].toInt(), 2);
        QCOMPARE(r["depthAfterBack"].toInt(), 1);
    }

    void brokenRootExitsWithMinusOne()
    {
        QTemporaryDir elsewhere;
        QByteArray out, err;
        const int code = TestSupport::runProgram(TestSupport::buildDir() + "/kelmor_startup_probe",
                                                 { "--broken" }, elsewhere.path(), 60000, &out, &err);
        // A process that exits with -1 is seen here as 255, since POSIX passes on only the low
        // eight bits of the exit status.
        QCOMPARE(code, 255);
        QVERIFY2(err.contains("noSuchProperty"), err.constData());
    }
};

// No GUI application is needed in this process, because the window belongs to the child.
QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
