// The transmitter protocol module, run in a script engine: every builder and both parsers.
#include "WeighProtocolScript.h"

#include <QJSEngine>
#include <QtTest>

// Checks a script module by evaluating expressions, mostly held as text in data tables, and
// comparing what comes back with expected command strings or with JSON. Loading happens once in
// initTestCase, after which expressions name the builders and parsers directly, so nothing here
// works if that step fails. Qt Test pairs each slot ending in _data with the slot of the same name
// and runs the latter once per row. Everything shares one engine, so a global that an expression
// assigned would still be there for later ones.
class TestWeighProtocol : public QObject
{
    Q_OBJECT

private:
    QJSEngine m_engine;

    // A script exception does not stop the test here: it comes back as an error value, and the
    // caller's own check has to fail on it.
    QJSValue eval(const QString &expression)
    {
        const QJSValue v = m_engine.evaluate(expression);
        // The failed comparison shows only the resulting value, so the expression is logged with
        // it.
        if (v.isError())
            qWarning().noquote() << expression << "threw" << v.toString();
        return v;
    }

private slots:
    // Qt Test runs this before any other slot and skips the rest when it fails, so later slots
    // need no check that the names exist.
    void initTestCase()
    {
        QString error;
        const QJSValue module = WeighProtocolScript::load(m_engine, &error);
        QVERIFY2(!module.isError() && !module.isUndefined(), qPrintable(error));
    }

    void builders_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("expected");
        // The rows fix how loose arguments are read. Integer fields drop fractions and trailing
        // text ('12.5kg' gives 12) and turn unreadable text into 0, except capacity, which then
        // builds an empty string. 1e21 and 1e-7 are there because parseInt reads the text of
        // either as 1, which would pass for a valid capacity. An unknown line ending falls back to
        // CR. A doubled backslash reaches the script as an escape, while the expected column holds
        // the real control characters.
        const struct { const char *call; const char *expected; } rows[] = {
            {"at()", "AT\r"},
            {"versionQuery()", "AT+VERSION?\r"},
            {"zero()", "AT+ZERO\r"},
            {"zero(LineEnding.CR)", "AT+ZERO\r"},
            {"tare(LineEnding.BANG)", "AT+TARE!"},
            {"tare('garbage')", "AT+TARE\r"},
            {"autoQuery(LineEnding.CRLF)", "AT+AUTO?\r\n"},
            {"weightQuery()", "AT+WEI\r"},
            {"snQuery()", "AT+SN\r"},
            {"qtarQuery()", "AT+QTAR\r"},
            {"zcal()", "AT+ZCAL\r"},
            {"autoSet(true)", "AT+AUTO=1\r"},
            {"autoSet(false)", "AT+AUTO=0\r"},
            {"opencSet(1)", "AT+OPENC=1\r"},
            {"opencSet('')", "AT+OPENC=0\r"},
            {"opencQuery()", "AT+OPENC?\r"},
            {"wcalSet('80000')", "AT+WCAL=80000\r"},
            {"wcalSet(80000.7)", "AT+WCAL=80000\r"},
            {"wcalSet('abc')", "AT+WCAL=0\r"},
            {"wcalSet()", "AT+WCAL=0\r"},
            {"wcalQuery()", "AT+WCAL?\r"},
            {"divSet('0x10')", "AT+DIV=16\r"},
            {"divSet('  -5kg')", "AT+DIV=-5\r"},
            {"divQuery()", "AT+DIV?\r"},
            {"capaSet(200)", "AT+CAPA=200\r"},
            {"capaSet('12.5kg')", "AT+CAPA=12\r"},
            {"capaSet(2147483647)", "AT+CAPA=2147483647\r"},
            // A capacity the command's 32-bit field cannot hold builds nothing.
            {"capaSet(2147483648)", ""},
            {"capaSet(1e21)", ""},
            {"capaSet('1000000000000000000000')", ""},
            {"capaSet(1e-7)", ""},
            {"capaSet(0)", ""},
            {"capaSet(-5)", ""},
            {"capaSet(Infinity)", ""},
            {"capaSet(NaN)", ""},
            {"capaSet('abc')", ""},
            {"capaQuery()", "AT+CAPA?\r"},
            {"decSet('2.9')", "AT+DEC=2\r"},
            {"decQuery()", "AT+DEC?\r"},
            {"filterSet(7)", "AT+FILTER=7\r"},
            {"filterQuery()", "AT+FILTER?\r"},
            {"ztrackSet('0.50')", "AT+ZTRACK=0.5\r"},
            {"ztrackSet(2)", "AT+ZTRACK=2\r"},
            {"ztrackSet('')", "AT+ZTRACK=0\r"},
            {"ztrackSet('1.5e0x')", "AT+ZTRACK=1.5\r"},
            {"ztrackSet('Infinity')", "AT+ZTRACK=0\r"},
            {"ztrackQuery()", "AT+ZTRACK?\r"},
            {"printxSet(2)", "AT+PRINTX=2\r"},
            {"printxQuery()", "AT+PRINTX?\r"},
            {"samplertSet(1)", "AT+SAMPLERT=1\r"},
            {"samplertQuery()", "AT+SAMPLERT?\r"},
            {"reportrtSet(30)", "AT+REPORTRT=30\r"},
            {"reportrtQuery()", "AT+REPORTRT?\r"},
            {"channelSet('  UART2 ')", "AT+CHANNEL=UART2\r"},
            {"channelSet()", "AT+CHANNEL=\r"},
            {"channelQuery()", "AT+CHANNEL?\r"},
            {"debugSet(true)", "AT+DEBUGL=1\r"},
            {"debugSet(false, LineEnding.CR, 'DEBUG')", "AT+DEBUG=0\r"},
            {"debugSet(true, LineEnding.BANG, '  ')", "AT+DEBUGL=1!"},
            {"debugQuery()", "AT+DEBUGL?\r"},
            {"debugQuery(LineEnding.CRLF, 'debug')", "AT+debug?\r\n"},
            {"encodeCommand('  AT+WEI\\r\\n')", "AT+WEI\r"},
            {"encodeCommand('AT!', LineEnding.BANG)", "AT!"},
            {"encodeCommand('AT!', LineEnding.CR)", "AT!\r"},
            {"encodeCommand('AT', '!')", "AT!"},
            {"encodeCommand('AT', '\\r\\n')", "AT\r\n"},
            {"encodeCommand('   ')", ""},
            {"encodeCommand()", ""},
            {"encodeCommand(null, LineEnding.BANG)", ""},
        };
        // The call doubles as the row name, so a failure names the exact expression; two rows with
        // the same call could not be told apart.
        for (const auto &row : rows)
            QTest::newRow(row.call) << QString::fromLatin1(row.call) << QString::fromLatin1(row.expected);
    }

    void builders()
    {
        QFETCH(QString, call);
        QFETCH(QString, expected);
        const QJSValue v = eval(call);
        // toString() turns any value into text, so the type is checked first: a command that is
        // refused must be an empty string, not null or undefined.
        QVERIFY(v.isString());
        QCOMPARE(v.toString(), expected);
    }

    // Callers may pass the bare characters instead of the constants, as encodeCommand('AT', '!')
    // does in the rows above, so the values themselves are part of the contract.
    void lineEndings()
    {
        QCOMPARE(eval("LineEnding.CR").toString(), QStringLiteral("\r"));
        QCOMPARE(eval("LineEnding.CRLF").toString(), QStringLiteral("\r\n"));
        QCOMPARE(eval("LineEnding.BANG").toString(), QStringLiteral("!"));
    }

    // Each row: the line (a script literal), then the expected record as JSON ("null" for none).
    void parseLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected");
        // Several rows fix which reading wins. 'SN005.20,1,0' also has the shape of a weight
        // frame, two letters, a number and two flags, yet must come out as a serial number. The
        // first flag is stable and the second overload, each 0 or 1; a 2 makes the whole line
        // plain text. The line column is script source rather than a string, which lets undefined,
        // null and 42 be passed as they are.
        const struct { const char *name, *line, *expected; } rows[] = {
            {"ok with line end", "'OK\\r\\n'", R"({"kind":"ok","raw":"OK"})"},
            {"lower-case ok is text", "'ok'", R"({"kind":"text","text":"ok","raw":"ok"})"},
            {"version", "'v1.0.1'", R"({"kind":"version","version":"v1.0.1","raw":"v1.0.1"})"},
            {"version without dots", "'V2'", R"({"kind":"version","version":"V2","raw":"V2"})"},
            {"broken version", "'V1.'", R"({"kind":"text","text":"V1.","raw":"V1."})"},
            {"serial number", "'SN 102145'", R"({"kind":"sn","sn":"102145","raw":"SN 102145"})"},
            {"serial number lower", "'sn102145'", R"({"kind":"sn","sn":"102145","raw":"sn102145"})"},
            {"SN before frame", "'SN005.20,1,0'", R"({"kind":"sn","sn":"005.20,1,0","raw":"SN005.20,1,0"})"},
            {"bare SN", "'SN'", R"({"kind":"text","text":"SN","raw":"SN"})"},
            {"echo", "'at+dec = 2'", R"({"kind":"echo","key":"DEC","value":"2","raw":"at+dec = 2"})"},
            {"echo qtar", "'AT+QTAR=3'", R"({"kind":"echo","key":"QTAR","value":"3","raw":"AT+QTAR=3"})"},
            {"echo without value", "'AT+DEC='", R"({"kind":"text","text":"AT+DEC=","raw":"AT+DEC="})"},
            {"frame", "'ST005.20,1,0'",
             R"({"kind":"weight","status":"ST","weight":5.2,"stable":true,"overload":false,"raw":"ST005.20,1,0"})"},
            {"negative frame", "'st -00000.040, 0, 1  \\r'",
             R"({"kind":"weight","status":"ST","weight":-0.04,"stable":false,"overload":true,"raw":"st -00000.040, 0, 1"})"},
            {"space before comma", "'ST-00000.040 ,1,0'",
             R"({"kind":"text","text":"ST-00000.040 ,1,0","raw":"ST-00000.040 ,1,0"})"},
            {"flag 2", "'ST1.0,2,0'", R"({"kind":"text","text":"ST1.0,2,0","raw":"ST1.0,2,0"})"},
            {"line ends inside", "'O\\rK\\n'", R"({"kind":"ok","raw":"OK"})"},
            {"calibration sentence", "'Calibration Complete'",
             R"({"kind":"text","text":"Calibration Complete","raw":"Calibration Complete"})"},
            {"only line end", "'\\r\\n'", "null"},
            {"white space", "'  \\t '", "null"},
            {"missing", "undefined", "null"},
            {"null", "null", "null"},
            {"number", "42", R"({"kind":"text","text":"42","raw":"42"})"},
        };
        for (const auto &row : rows)
            QTest::newRow(row.name) << QString::fromLatin1(row.line) << QString::fromUtf8(row.expected);
    }

    void parseLine()
    {
        QFETCH(QString, line);
        QFETCH(QString, expected);
        // Comparing JSON text also fixes the order of the keys. A null result becomes the text
        // "null", but undefined would not, so the parser must return a real null when there is
        // nothing to read.
        QCOMPARE(eval(QStringLiteral("JSON.stringify(parseLine(%1))").arg(line)).toString(), expected);
    }

    void latestFrame_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tail");
        QTest::addColumn<QString>("expected");
        // The third frame has no flags yet, so the second one is the latest complete frame.
        QTest::newRow("last complete frame")
            << "'ST-00000.040,1,0\\r\\nST-00000.050,0,1\\r\\nST-00000.0'" << "undefined"
            << R"({"kind":"weight","status":"ST","weight":-0.05,"stable":false,"overload":true,"raw":"ST-00000.050,0,1"})";
        // No separator is needed between frames, and a tail of 0 does not mean an empty search.
        QTest::newRow("frames back to back")
            << "'ST1.0,1,0ST2.5,1,0'" << "0"
            << R"({"kind":"weight","status":"ST","weight":2.5,"stable":true,"overload":false,"raw":"ST2.5,1,0"})";
        // Only the two letters directly before the number count as the status: US is taken, xy is
        // not.
        QTest::newRow("letters before the number whatever precedes them")
            << "'noise[02]xyUS 3,0,0\\r'" << "2048"
            << R"({"kind":"weight","status":"US","weight":3,"stable":false,"overload":false,"raw":"US 3,0,0"})";
        QTest::newRow("frame followed by noise")
            << "'ST1.0,1,0\\r\\nST2.0,1,0' + Array(300).join('x')" << "undefined"
            << R"({"kind":"weight","status":"ST","weight":2,"stable":true,"overload":false,"raw":"ST2.0,1,0"})";
        // Array(200).join('0') gives 199 zeros, so the last frame is 206 characters long. A search
        // confined to a shorter piece at the end would miss its letters, and must not settle for
        // the earlier ST1,1,0 either.
        QTest::newRow("frame longer than the last stretch")
            << "'ST1,1,0 AB' + Array(200).join('0') + '7,0,1'" << "undefined"
            << QStringLiteral("{\"kind\":\"weight\",\"status\":\"AB\",\"weight\":7,\"stable\":false,"
                              "\"overload\":true,\"raw\":\"AB%1\"}").arg(QString(199, QLatin1Char('0')) + "7,0,1");
        // 2048 x's follow the frame, which puts it out of reach of the default tail.
        QTest::newRow("frame before the tail") << "'ST1.0,1,0' + Array(2049).join('x')" << "undefined" << "null";
        // The text has 11 characters, so a tail of 11 just includes the S. With 10, in the next
        // row, the text begins at T1.0 and no status of two letters is left.
        QTest::newRow("frame inside a short tail") << "'ST1.0,1,0xx'" << "11"
            << R"({"kind":"weight","status":"ST","weight":1,"stable":true,"overload":false,"raw":"ST1.0,1,0"})";
        QTest::newRow("tail cuts the frame") << "'ST1.0,1,0xx'" << "10"
            << "null";
        QTest::newRow("spaced hex") << "'53 54 2D 30 2C 31'" << "undefined" << "null";
        QTest::newRow("no frame") << "'OK\\r\\nAT+AUTO=1\\r\\n'" << "undefined" << "null";
        QTest::newRow("empty") << "''" << "undefined" << "null";
        QTest::newRow("missing") << "undefined" << "undefined" << "null";
    }

    void latestFrame()
    {
        QFETCH(QString, text);
        QFETCH(QString, tail);
        QFETCH(QString, expected);
        // The two-argument arg() fills both places in one pass, so a percent sequence inside the
        // text would not be replaced by the tail.
        QCOMPARE(eval(QStringLiteral("JSON.stringify(parseLatestWeightFromBuffer(%1, %2))").arg(text, tail)).toString(),
                 expected);
    }

    // Each received read re-parses the tail; a frame completed by a later read must appear.
    void frameCompletedByLaterRead()
    {
        QCOMPARE(eval("parseLatestWeightFromBuffer('ST1.000,1,0\\r\\nST2.0', 2048).weight").toNumber(), 1.0);
        // The second read turns ST2.0 into ST2.000,1,0. Before it, the unfinished frame must not
        // hide the complete one with weight 1.
        QCOMPARE(eval("parseLatestWeightFromBuffer('ST1.000,1,0\\r\\nST2.0' + '00,1,0\\r\\n', 2048).weight").toNumber(),
                 2.0);
    }

    void resultsAreWellFormed()
    {
        // One line for each kind that parseLine gives in its table: ok, version, sn, echo, weight
        // and text. They are pasted between single quotes below, so a line holding a quote or a
        // backslash would need escaping.
        const QStringList lines = {"OK", "V1.2", "SN 1", "AT+X=1", "ST1,1,1", "hello"};
        for (const QString &line : lines) {
            QString why;
            // The check gets the script object itself rather than its JSON text.
            QVERIFY2(WeighProtocolScript::isWellFormedResult(eval(QStringLiteral("parseLine('%1')").arg(line)), &why),
                     qPrintable(why));
        }
    }
};

// The engine is a member of the test object and needs an application object first; this macro
// creates a QCoreApplication before it, without needing a display.
QTEST_GUILESS_MAIN(TestWeighProtocol)
#include "tst_weighprotocol.moc"
