// kelmor-fuzz-protocol: feeds random and mutated text to the transmitter protocol's parsers
// and builders, loaded into a script engine, for a bounded time. Fails on the first thrown
// exception or malformed result and prints the input and the seed that reproduce it.
#include "WeighProtocolScript.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJSEngine>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTextStream>

namespace {

// Whole lines that makeText() pastes together with no separator. Those without a terminator
// therefore run into the next piece, which gives the parsers two frames on one line, while the
// varied endings (CR LF, bare CR, none) exercise line cleaning.
const QStringList kSeeds = {
    QStringLiteral("ST-00000.040,1,0\r\n"), QStringLiteral("ST005.20,1,0"), QStringLiteral("US 3,0,0\r"),
    QStringLiteral("OL99999.999,0,1\r\n"), QStringLiteral("OK\r\n"), QStringLiteral("V1.0.3"),
    QStringLiteral("SN 102145"), QStringLiteral("AT+QTAR=3"), QStringLiteral("at+dec = 2"),
    QStringLiteral("Calibrating in progress, please keep the platform clear."),
    QStringLiteral("Calibration Complete"), QStringLiteral("53 54 2D 30 2C 31"), QStringLiteral("[02][E4]"),
};
// randomChar() draws from this set about half the time, so random runs stay close to frame syntax
// and also meet control and non-ASCII characters.
const QString kAlphabet = QStringLiteral("STUOLKVNA+-.,01234567899 \t\r\n!=?xXeE[]\x7f\u00e4\u79f0");

// Owns the script engine, the module loaded into it and the random generator. init() must succeed
// before round(), which makes one text and checks the line parser, the buffer parser and one
// builder against it, stopping at the first failure. Every random choice comes from m_rng, so
// adding, removing or reordering a draw changes what an already reported seed produces.
class Fuzzer
{
public:
    explicit Fuzzer(quint64 seed) : m_rng(seed) {}

    bool init(QString *error)
    {
        // The module goes in first and into this same engine: the reference function evaluated
        // below reads _framePattern from the engine's global scope when it is called.
        m_module = WeighProtocolScript::load(m_engine, error);
        if (m_module.isError() || m_module.isUndefined())
            return false;
        m_parseLine = m_module.property(QStringLiteral("parseLine"));
        m_parseLatest = m_module.property(QStringLiteral("parseLatestWeightFromBuffer"));
        // The plain reading of the buffer parse: scan the whole tail, keep the last match. The
        // module looks near the end first; both must agree.
        m_reference = m_engine.evaluate(QStringLiteral(
            "(function(text, tailLen) {"
            "  text = (text === undefined || text === null) ? '' : String(text);"
            "  if (text.length === 0) return null;"
            "  var n = Number(tailLen); if (!(n > 0)) n = 2048;"
            "  var tail = text.slice(Math.max(0, text.length - Math.floor(n)));"
            "  var re = new RegExp(_framePattern, 'g'), m, last = null;"
            "  while ((m = re.exec(tail)) !== null) last = m;"
            "  return last ? last[0] : null; })"));
        // White space as the script language trims it (wider than QString::trimmed).
        m_clean = m_engine.evaluate(QStringLiteral("(function(t) { return t.replace(/[\\r\\n]/g, '').trim(); })"));
        // round() looks these names up as properties of the module. A name the module does not
        // have yields undefined, and calling that returns undefined, so it is reported as
        // "returned no text".
        m_builders = m_engine.evaluate(QStringLiteral(
            "['at','versionQuery','zero','weightQuery','autoSet','autoQuery','snQuery','opencSet','opencQuery',"
            "'zcal','wcalSet','wcalQuery','divSet','divQuery','capaSet','capaQuery','decSet','decQuery','tare',"
            "'qtarQuery','filterSet','filterQuery','ztrackSet','ztrackQuery','printxSet','printxQuery',"
            "'samplertSet','samplertQuery','reportrtSet','reportrtQuery','channelSet','channelQuery',"
            "'debugSet','debugQuery','encodeCommand']"));
        return m_parseLine.isCallable() && m_parseLatest.isCallable();
    }

    // One round; false (with *failure set) when something is wrong.
    bool round(QString *failure)
    {
        const QString text = makeText();
        // Stored before any parser runs, so that lastInput() gives the text of the failing round
        // whichever check fails.
        m_last = text;
        QJSValue r = m_parseLine.call({text});
        if (!check(r, QStringLiteral("parseLine"), failure))
            return false;
        // The expected value drops every CR and LF, also those in the middle, and then trims: "
        // OK\r\n" must give a raw of "OK".
        if (r.isObject() && r.property(QStringLiteral("raw")).toString() != m_clean.call({text}).toString())
            return fail(failure, QStringLiteral("parseLine: raw is not the cleaned line"));

        const QJSValue tail = randomTail();
        r = m_parseLatest.call({text, tail});
        if (!check(r, QStringLiteral("parseLatestWeightFromBuffer"), failure))
            return false;
        // The reference gets the same tail argument, so it also pins down how odd lengths are
        // read: anything not above zero, or not a number, means 2048, and a fraction is rounded
        // down (12.5 scans the last 12 characters).
        const QJSValue expected = m_reference.call({text, tail});
        // Both must find nothing, or both must find the same frame text. Comparing the null states
        // first keeps raw from being read off a null result.
        if (expected.isNull() != r.isNull()
            || (!r.isNull() && r.property(QStringLiteral("raw")).toString() != expected.toString()))
            return fail(failure, QStringLiteral("parseLatestWeightFromBuffer differs from a full scan (tail %1)")
                                     .arg(tail.toString()));
        if (r.isObject()) {
            if (r.property(QStringLiteral("kind")).toString() != QLatin1String("weight"))
                return fail(failure, QStringLiteral("parseLatestWeightFromBuffer: not a weight frame"));
            if (!text.contains(r.property(QStringLiteral("raw")).toString()))
                return fail(failure, QStringLiteral("parseLatestWeightFromBuffer: raw is not in the text"));
        }

        // Builders with odd arguments: a text ending in exactly one terminator, or empty.
        const int n = m_builders.property(QStringLiteral("length")).toInt();
        const QString name = m_builders.property(quint32(m_rng.bounded(n))).toString();
        const QJSValue fn = m_module.property(name);
        // The braced list evaluates its elements from left to right, so the draws happen in a
        // fixed order and a seed repeats the same arguments.
        const QJSValue built = fn.call({randomArgument(text), randomEnding(), randomArgument(text)});
        if (built.isError())
            return fail(failure, QStringLiteral("%1 threw %2").arg(name, built.toString()));
        if (!built.isString())
            return fail(failure, QStringLiteral("%1 returned no text").arg(name));
        const QString cmd = built.toString();
        // CR LF needs its own test because such a text ends in LF, not CR. A lone LF is not
        // accepted, although randomEnding() offers it, so a builder must not pass that ending
        // through. Empty results are left to the next check.
        if (!cmd.isEmpty() && !(cmd.endsWith(QLatin1Char('\r')) || cmd.endsWith(QLatin1Char('!')) || cmd.endsWith(QLatin1String("\r\n"))))
            return fail(failure, QStringLiteral("%1 gave no terminator: %2").arg(name, cmd));
        // Only encodeCommand (an empty command) and capaSet (a capacity beyond its field) may
        // build nothing; a capacity built is always one the field holds.
        const bool mayRefuse = name == QLatin1String("encodeCommand") || name == QLatin1String("capaSet");
        // Two rules in one: an empty result fails unless the builder may refuse, and any other
        // result must start with AT, except from encodeCommand.
        if (cmd.isEmpty() ? !mayRefuse : (name != QLatin1String("encodeCommand") && !cmd.startsWith(QLatin1String("AT"))))
            return fail(failure, QStringLiteral("%1 gave %2").arg(name, cmd));
        if (name == QLatin1String("capaSet") && !cmd.isEmpty()) {
            // Up to ten digits without a leading zero, followed by one terminator. Ten digits can
            // still exceed the limit, so the number is compared as well: 3000000000 matches the
            // pattern but fails the comparison, which is done in 64 bits.
            static const QRegularExpression capacity(QStringLiteral("^AT\\+CAPA=([1-9][0-9]{0,9})(\r|\r\n|!)$"));
            const QRegularExpressionMatch m = capacity.match(cmd);
            if (!m.hasMatch() || m.captured(1).toLongLong() > 2147483647LL)
                return fail(failure, QStringLiteral("capaSet gave %1").arg(cmd));
        }
        return true;
    }

    QString lastInput() const { return m_last; }

private:
    // Always returns false, so a caller can record the message and leave in one statement. failure
    // must not be null.
    static bool fail(QString *failure, const QString &text)
    {
        *failure = text;
        return false;
    }

    bool check(const QJSValue &r, const QString &what, QString *failure)
    {
        // A script exception comes back as the result of the call, so it has to be ruled out
        // before the result is examined as a record.
        if (r.isError() || m_engine.hasError())
            return fail(failure, QStringLiteral("%1 threw %2").arg(what, r.toString()));
        QString why;
        if (!WeighProtocolScript::isWellFormedResult(r, &why))
            return fail(failure, QStringLiteral("%1: %2").arg(what, why));
        return true;
    }

    QChar randomChar()
    {
        switch (m_rng.bounded(4)) {
        case 0:
            return QChar(char16_t(m_rng.bounded(0x20, 0x7f)));
        case 1:
            // Any UTF-16 code unit from 0 to 0xFFFF.
            return QChar(char16_t(m_rng.bounded(0, 0x10000))); // lone surrogates included
        default:
            return kAlphabet.at(m_rng.bounded(kAlphabet.size()));
        }
    }

    // Joins one to six pieces, about a third of them random runs of 0 to 39 characters and the
    // rest seeds, then applies up to seven edits. The result can be empty, which is a valid input
    // for the parsers.
    QString makeText()
    {
        QString s;
        const int parts = 1 + m_rng.bounded(6);
        for (int i = 0; i < parts; ++i) {
            if (m_rng.bounded(3) == 0) {
                const int len = m_rng.bounded(40);
                for (int j = 0; j < len; ++j)
                    s += randomChar();
            } else {
                s += kSeeds.at(m_rng.bounded(kSeeds.size()));
            }
        }
        if (m_rng.bounded(20) == 0)
            s = s.repeated(1 + m_rng.bounded(400)); // longer than the parser's tail
        const int mutations = m_rng.bounded(8);
        // The empty test guards the draw below, which needs a non-zero size; a truncation at
        // position 0 can empty the text midway.
        for (int i = 0; i < mutations && !s.isEmpty(); ++i) {
            const int at = m_rng.bounded(s.size());
            switch (m_rng.bounded(4)) {
            case 0: s[at] = randomChar(); break;
            case 1: s.insert(at, randomChar()); break;
            case 2: s.remove(at, 1 + m_rng.bounded(4)); break;
            default: s.truncate(at); break;
            }
        }
        return s;
    }

    // Cases 0 to 4 are lengths the reference replaces with its default, 1e12 covers the whole
    // text, and the last two give small usable lengths, with and without a fraction.
    QJSValue randomTail()
    {
        switch (m_rng.bounded(8)) {
        case 0: return QJSValue(QJSValue::UndefinedValue);
        case 1: return QJSValue(0);
        case 2: return QJSValue(-int(m_rng.bounded(100)));
        case 3: return QJSValue(qQNaN());
        case 4: return QJSValue(QStringLiteral("abc"));
        case 5: return QJSValue(1e12);
        case 6: return QJSValue(m_rng.bounded(1, 64) + 0.5);
        default: return QJSValue(int(m_rng.bounded(1, 4096)));
        }
    }

    // Covers missing, null, wrongly typed, negative, fractional and infinite values, plus
    // hexadecimal text such as "0x1f". The current input text is used too, so builders also meet
    // control characters and long strings.
    QJSValue randomArgument(const QString &text)
    {
        switch (m_rng.bounded(9)) {
        case 0: return QJSValue(QJSValue::UndefinedValue);
        case 1: return QJSValue(QJSValue::NullValue);
        case 2: return QJSValue(text);
        case 3: return QJSValue(m_rng.generateDouble() * 2e6 - 1e6);
        case 4: return QJSValue(bool(m_rng.bounded(2)));
        case 5: return m_engine.newObject();
        case 6: return m_engine.newArray(3);
        case 7: return QJSValue(qInf());
        default: return QJSValue(QStringLiteral("0x%1").arg(m_rng.bounded(1 << 20), 0, 16));
        }
    }

    QJSValue randomEnding()
    {
        static const QStringList endings = {QStringLiteral("\r"), QStringLiteral("\r\n"), QStringLiteral("!"),
                                            QStringLiteral("\n"), QString()};
        if (m_rng.bounded(6) == 0)
            return QJSValue(QJSValue::UndefinedValue);
        return QJSValue(endings.at(m_rng.bounded(endings.size())));
    }

    QRandomGenerator64 m_rng;
    // Declared before the script values so that it is destroyed after them.
    QJSEngine m_engine;
    QJSValue m_module, m_parseLine, m_parseLatest, m_reference, m_clean, m_builders;
    QString m_last;
};

QString escaped(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7f && c != QLatin1Char('\\'))
            out += c;
        else
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    return out;
}

} // namespace

// Exit status is 0 when time runs out without a failure, 1 for a failed round and 2 when the
// module cannot be loaded.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Fuzzes the transmitter protocol's parsers and builders."));
    parser.addHelpOption();
    QCommandLineOption seconds(QStringLiteral("seconds"), QStringLiteral("Run time."), QStringLiteral("s"),
                               QStringLiteral("20"));
    QCommandLineOption seedOption(QStringLiteral("seed"), QStringLiteral("Random seed (default: from the clock)."),
                                  QStringLiteral("n"));
    parser.addOptions({seconds, seedOption});
    parser.process(app);

    QTextStream out(stdout);
    // The seed is printed on success and on failure, so a run with a drawn seed can be repeated
    // through --seed.
    const quint64 seed = parser.isSet(seedOption) ? parser.value(seedOption).toULongLong()
                                                  : QRandomGenerator::system()->generate64();
    Fuzzer fuzzer(seed);
    QString error;
    if (!fuzzer.init(&error)) {
        out << "cannot load the protocol module: " << error << Qt::endl;
        return 2;
    }
    // Fractions of a second count: 0.5 gives 500 ms. The limit is tested only between rounds, so a
    // round that has started is always finished.
    const qint64 limitMs = qint64(parser.value(seconds).toDouble() * 1000);
    QElapsedTimer clock;
    clock.start();
    quint64 rounds = 0;
    while (clock.elapsed() < limitMs) {
        QString failure;
        if (!fuzzer.round(&failure)) {
            // rounds counts only the completed ones, so a repeat with this seed must run long
            // enough to get through that many before it reaches the failing round.
            out << "FAIL after " << rounds << " rounds (seed " << seed << "): " << failure << "\n"
                << "input: \"" << escaped(fuzzer.lastInput()) << "\"" << Qt::endl;
            return 1;
        }
        ++rounds;
    }
    out << "ok: " << rounds << " rounds in " << clock.elapsed() << " ms (seed " << seed << ")" << Qt::endl;
    return 0;
}
