// The credential store against the real Secret Service of the test run's private bus: what it
// writes another process reads, absent entries read empty, and without a bus every call fails
// quietly, naming the key but never the text.
#include "CredentialStore.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QUuid>

// Takes one store through write, read and remove, with a random key for each entry so that cases
// and earlier runs cannot see each other's data; the cases that write remove their entry at the
// end. Two helpers start child processes: secretTool() looks at an entry from outside on the same
// bus, and probe() runs a separate program under a changed environment and parses the result line
// it prints. initTestCase() must pass first, because Qt Test skips the other cases when it fails.
// The _data methods fill the tables that the methods of the same name run through row by row.
class TestCredentialStore : public QObject
{
    Q_OBJECT

    CredentialStore *store() { return CredentialStore::create(nullptr, nullptr); }

    static QString freshKey(const char *name)
    {
        // Id128 writes the UUID as 32 hex digits without braces or hyphens, so a key looks like
        // "test/absent-" followed by those digits.
        return QStringLiteral("test/%1-%2").arg(QLatin1String(name), QUuid::createUuid().toString(QUuid::Id128));
    }

    // secret-tool, with the attributes QtKeychain gives an entry.
    int secretTool(const QStringList &args, const QByteArray &input, QByteArray *out)
    {
        QProcess p;
        p.start(QStringLiteral("secret-tool"), args);
        // A tool that does not start or finish in time gives -1, which matches neither of the exit
        // codes the callers compare with, 0 and 1.
        if (!p.waitForStarted(5000))
            return -1;
        p.write(input);
        // Closing the channel sends end of input after the written bytes; a tool that reads its
        // input to the end would otherwise wait until the timeout.
        p.closeWriteChannel();
        if (!p.waitForFinished(10000))
            return -1;
        if (out)
            *out = p.readAllStandardOutput();
        return p.exitCode();
    }

    // The defaults stand for what was not obtained. An ms of -1 tells a missing result line from a
    // read that reported an empty text, since result is empty in both.
    struct ProbeRun {
        int exitCode = -1;
        QString result;
        int ms = -1;
        QByteArray err;
    };

    ProbeRun probe(const QStringList &args, const QProcessEnvironment &env)
    {
        ProbeRun run;
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(TestSupport::buildDir() + QStringLiteral("/kelmor_credential_probe"), args);
        // This also returns false when the program could not be started, so both failures hand
        // back the untouched defaults.
        if (!p.waitForFinished(30000))
            return run;
        run.exitCode = p.exitCode();
        run.err = p.readAllStandardError();
        // MultilineOption lets ^ and $ match at each line, so other output around the result line
        // does no harm. "result failed ms 12" gives "failed" and 12; two spaces before "ms" give
        // an empty result.
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^result (.*) ms (\\d+)$"), QRegularExpression::MultilineOption)
                .match(QString::fromUtf8(p.readAllStandardOutput()));
        if (m.hasMatch()) {
            run.result = m.captured(1);
            run.ms = m.captured(2).toInt();
        }
        return run;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"), "run through scripts/run-tests.sh (a private bus with a keyring)");
        QVERIFY(!QStandardPaths::findExecutable(QStringLiteral("secret-tool")).isEmpty());
        QVERIFY(store()->service().startsWith(QLatin1String("Kelmor")));
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("password") << QStringLiteral("kelmor123");
        QTest::newRow("chinese and symbols") << QStringLiteral("密码 \"'\\ ;--%s");
        QTest::newRow("line breaks") << QStringLiteral("a\nb\r\nc");
        QTest::newRow("long token") << QString(QLatin1Char('f')).repeated(4096);
        // A null and an empty QString compare equal, so this row reads the same before and after
        // the removal; what it adds is that the write itself must succeed.
        QTest::newRow("empty text") << QString();
    }

    void roundTrip()
    {
        QFETCH(QString, text);
        const QString key = freshKey("roundtrip");
        QVERIFY(store()->setValue(key, text));
        QCOMPARE(store()->value(key), text);
        QVERIFY(store()->remove(key));
        QCOMPARE(store()->value(key), QString());
    }

    void writeReplaces()
    {
        const QString key = freshKey("replace");
        QVERIFY(store()->setValue(key, QStringLiteral("first")));
        QVERIFY(store()->setValue(key, QStringLiteral("second")));
        QCOMPARE(store()->value(key), QStringLiteral("second"));
        QVERIFY(store()->remove(key));
    }

    void absentEntriesAreQuiet()
    {
        const QString key = freshKey("absent");
        // From here to the end of the case every warning is a failure. Removing an entry that is
        // not there must therefore return true, twice, and log nothing.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        QCOMPARE(store()->value(key), QString());
        QVERIFY(store()->remove(key));
        QVERIFY(store()->remove(key));
    }

    void keysAreSeparate()
    {
        const QString a = freshKey("a"), b = freshKey("b");
        QVERIFY(store()->setValue(a, QStringLiteral("A")));
        QVERIFY(store()->setValue(b, QStringLiteral("B")));
        // Only the first entry goes; the second must still be readable afterwards.
        QVERIFY(store()->remove(a));
        QCOMPARE(store()->value(a), QString());
        QCOMPARE(store()->value(b), QStringLiteral("B"));
        QVERIFY(store()->remove(b));
    }

    void emptyKeyIsRefused()
    {
        // The expected message has to be announced before the call that logs it, and the case
        // fails if it never arrives. For the read this is what counts, because an empty result
        // alone would look like an absent entry.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("refused a write without a key")));
        QVERIFY(!store()->setValue(QString(), QStringLiteral("x")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("refused a read without a key")));
        QCOMPARE(store()->value(QString()), QString());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("refused a removal without a key")));
        QVERIFY(!store()->remove(QString()));
    }

    // The entry is the platform's: another program finds it under the service and the key, and
    // no longer once it is removed.
    void anotherProcessReadsTheEntry()
    {
        const QString key = freshKey("shared");
        QVERIFY(store()->setValue(key, QStringLiteral("口令-1")));
        QByteArray out;
        QCOMPARE(secretTool({ QStringLiteral("lookup"), QStringLiteral("server"), store()->service(), QStringLiteral("user"), key },
                            QByteArray(), &out),
                 0);
        // trimmed() drops a line end after the secret, should the tool print one.
        QCOMPARE(QString::fromUtf8(out).trimmed(), QStringLiteral("口令-1"));

        QVERIFY(store()->remove(key));
        // Exit code 1 is the tool's answer for no match; a tool that failed to run would give -1
        // and fail the comparison.
        QCOMPARE(secretTool({ QStringLiteral("lookup"), QStringLiteral("server"), store()->service(), QStringLiteral("user"), key },
                            QByteArray(), &out),
                 1);
    }

    // Once exit() has been asked for, nested event loops return at once; the store's waits
    // must not depend on one (pages are still torn down, tests go on).
    void worksAfterAnExitRequest()
    {
        // The cases run without app.exec(), so this ends no loop but leaves the request standing
        // for loops started later. The cases after this one wait with QProcess::waitForFinished(),
        // which needs no event loop.
        QCoreApplication::exit(0);
        const QString key = freshKey("afterexit");
        QVERIFY(store()->setValue(key, QStringLiteral("still")));
        QCOMPARE(store()->value(key), QStringLiteral("still"));
        QVERIFY(store()->remove(key));
    }

    // A process of its own, so that this one keeps its bus.
    void withoutSessionBus_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("result");
        // A failed read reports an empty text, while a failed write or removal reports "failed".
        QTest::newRow("read") << QStringList { QStringLiteral("read"), QStringLiteral("login/password") } << QString();
        QTest::newRow("write") << QStringList { QStringLiteral("write"), QStringLiteral("login/password"), QStringLiteral("hunter2-secret") }
                               << QStringLiteral("failed");
        QTest::newRow("remove") << QStringList { QStringLiteral("remove"), QStringLiteral("login/password") } << QStringLiteral("failed");
    }

    void withoutSessionBus()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, result);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Only this copy of the environment changes. The path names a socket that is not expected
        // to exist, so connecting to the bus fails.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=%1/no-such-bus").arg(QDir::tempPath()));
        // Nor a display through which the bus library could start one of its own.
        env.remove(QStringLiteral("DISPLAY"));
        const ProbeRun run = probe(args, env);
        // The probe ends normally even when the store call fails; the failure shows in the result
        // text, not in the exit code.
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.result, result);
        // The lower bound rejects a run without a result line; the upper one allows a second
        // beyond the store's own timeout.
        QVERIFY2(run.ms >= 0 && run.ms < CredentialStore::kDefaultTimeoutMs + 1000, qPrintable(QString::number(run.ms)));
        QVERIFY2(run.err.contains("[Kelmor] CredentialStore:") && run.err.contains("\"login/password\""), run.err.constData());
        // Only the write row passes this text, so it is the row that puts the check to work.
        QVERIFY(!run.err.contains("hunter2"));
    }
};

// Creates a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestCredentialStore)
#include "tst_credentialstore.moc"
