// The pinyin library module as the Pinyin singleton uses it: the deferred pattern builder
// and the pinyin cache, checked against the published library loaded unpatched from
// node_modules. Each case that needs the builder untouched gets an engine of its own.
#include <QFile>
#include <QJSEngine>
#include <QLoggingCategory>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

namespace {

// A resource path, so the module has to be compiled into the test binary; initTestCase() checks
// that it is there before another case loads it.
const QString kPatched = QStringLiteral(":/qt/qml/Kelmor/src/qml/js/PinyinPro.mjs");

// With KELMOR_SOURCE_DIR unset the path starts at /node_modules, and the first check of
// initTestCase() then stops the run unless a file happens to exist there.
QString publishedPath()
{
    return qEnvironmentVariable("KELMOR_SOURCE_DIR") + QStringLiteral("/node_modules/pinyin-pro/dist/index.mjs");
}

// An engine with a module bound to the global name `name`.
std::unique_ptr<QJSEngine> engineWith(const QString &file, const QString &name = QStringLiteral("lib"))
{
    // A QJSEngine has no console object until the extension is installed, so a module calling
    // console.log() would throw without it.
    auto engine = std::make_unique<QJSEngine>();
    engine->installExtensions(QJSEngine::ConsoleExtension);
    // importModule() hands back the module's namespace object, or an error object when loading
    // fails. Both failures end in a null pointer, so callers check the engine before they use it.
    const QJSValue module = engine->importModule(file);
    if (module.isError() || !module.isObject()) {
        qWarning() << "cannot load" << file << module.toString();
        return nullptr;
    }
    // Code run through evaluate() is a plain script and can't import statically; the global
    // property is how it reaches the exports, as in lib.pinyin(...).
    engine->globalObject().setProperty(name, module);
    return engine;
}

// Runs a script that returns JSON text; fails the test on a script error.
QJsonValue evaluateJson(QJSEngine &engine, const QString &code)
{
    // An error is logged and comes back as an undefined value. toObject() and toArray() turn that
    // into an empty one, so the checks in the callers fail on it, for example the one that records
    // is not empty.
    const QJSValue result = engine.evaluate(code);
    if (result.isError()) {
        qWarning().noquote() << "script error:" << result.toString()
                             << result.property(QStringLiteral("lineNumber")).toInt();
        return QJsonValue(QJsonValue::Undefined);
    }
    // The script has to return an array or an object at its top level; other text, such as a bare
    // number, ends as an empty object.
    const QJsonDocument doc = QJsonDocument::fromJson(result.toString().toUtf8());
    if (doc.isArray())
        return doc.array();
    return doc.object();
}

// Two- to five-character words of the library's own dictionaries, read from the published file.
QStringList dictionaryWords()
{
    // A file that can't be opened gives an empty list, which the size check in
    // chunkedBuildReadsAsPublished() reports.
    QFile file(publishedPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    // Takes keys indented by exactly four spaces and followed by a quoted value, so the result
    // depends on the file's layout. MultilineOption lets ^ match at every line start; without it
    // only the first line could match. A key of six characters is skipped, because the colon has
    // to follow after five at most.
    static const QRegularExpression word(QStringLiteral("^    ([\\x{4e00}-\\x{9fff}]{2,5}): ['\"]"),
                                         QRegularExpression::MultilineOption);
    QStringList words;
    for (auto it = word.globalMatch(text); it.hasNext();)
        words << it.next().captured(1);
    // A word listed in several dictionaries would otherwise be drawn more often for the random
    // texts. The order of first appearance is kept, so a fixed seed picks the same words on each
    // run.
    words.removeDuplicates();
    return words;
}

// Steps the module's build to the end in slices of `size`.
const char kBuildAll[] = R"((function (size) {
    var sequence = lib.getPatternsNormalBuilder(size);
    var steps = 0;
    while (!sequence.next().done)
        steps++;
    return JSON.stringify({ steps: steps, after: lib.getPatternsNormalBuilder(size) === null });
}))";

} // namespace

// Qt Test finds the private slots through the meta-object and runs a slot with a _data partner
// once per row. cacheAgreesWithMatch() and buildGeneratorSteps() keep one engine for all their
// rows and make a new cache each time; the pattern builder cases can't share, since a finished
// build makes the builder return null from then on.
class TestPinyinPro : public QObject
{
    Q_OBJECT

private slots:
    // When a check fails here, Qt Test runs none of the test functions, so a missing file shows up
    // once and not as a failure in every case.
    void initTestCase()
    {
        QVERIFY2(QFile::exists(publishedPath()), "node_modules is missing: run npm ci");
        // The published file is compiled at run time here, with the compiler's style notes.
        QLoggingCategory::setFilterRules(QStringLiteral("qt.qml.compiler.warning=false"));
        QVERIFY(QFile::exists(kPatched));
    }

    // The second character tells the two states apart: 行 alone reads xíng, within the word 银行 it
    // reads háng. A module that built its patterns while loading would give háng at the first
    // reading and fail.
    void loadingBuildsNothing()
    {
        auto patched = engineWith(kPatched);
        auto published = engineWith(publishedPath());
        QVERIFY(patched && published);
        // Every export of the published library is still there, plus the four of our own.
        const QJsonValue names = evaluateJson(*patched, QStringLiteral(
            "JSON.stringify(Object.keys(lib).sort())"));
        const QJsonValue publishedNames = evaluateJson(*published, QStringLiteral(
            "JSON.stringify(Object.keys(lib).sort())"));
        QStringList expected;
        for (const QJsonValue &v : publishedNames.toArray())
            expected << v.toString();
        expected << QStringLiteral("createCache") << QStringLiteral("findMatches")
                 << QStringLiteral("getPatternsNormalBuilder") << QStringLiteral("hasPinyinMatch");
        // The four names were appended at the end, so the list is sorted again to line up with the
        // script's sort(); both order by UTF-16 code units. Comparing whole lists catches a lost
        // export as well as an unexpected one.
        expected.sort();
        QStringList actual;
        for (const QJsonValue &v : names.toArray())
            actual << v.toString();
        QCOMPARE(actual, expected);

        // Words read character by character until the build runs; then as words.
        QCOMPARE(patched->evaluate(QStringLiteral("lib.pinyin('银行')")).toString(), QStringLiteral("yín xíng"));
        QCOMPARE(published->evaluate(QStringLiteral("lib.pinyin('银行')")).toString(), QStringLiteral("yín háng"));
        // Words a caller adds are found before the build.
        patched->evaluate(QStringLiteral("lib.customPinyin({ '银行': 'yín háng' })"));
        QCOMPARE(patched->evaluate(QStringLiteral("lib.pinyin('银行')")).toString(), QStringLiteral("yín háng"));
    }

    // Each row gives a starting size and, optionally, the slice after which the script asks for
    // the builder again with another size. The expected slice ends are worked out in
    // builderProtocol() from the same three numbers.
    void builderProtocol_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("changeAfter"); // slice after which the size changes; 0: never
        QTest::addColumn<int>("newSize");

        QTest::newRow("200 per slice") << 200 << 0 << 0;
        QTest::newRow("500 per slice") << 500 << 0 << 0;
        QTest::newRow("one slice larger than the list") << 1000000 << 0 << 0;
        // Slices should end at 200, 700, 1200 and so on: the first keeps its size, and the new one
        // counts from the second slice.
        QTest::newRow("200, then 500 after the first slice") << 200 << 1 << 500;
        QTest::newRow("500, then 7 after the third slice, then the rest") << 500 << 3 << 1000000;
        // A size of 0 is passed after the second slice and must have no effect, so the ends go on
        // as 300, 600, 900.
        QTest::newRow("invalid new size keeps the old one") << 300 << 2 << 0;
    }

    // The script only records what the builder reports and returns; the C++ part then works out
    // the slice ends on its own and compares. This needs a fresh engine per row, as the builder
    // runs once per loaded module.
    void builderProtocol()
    {
        QFETCH(int, size);
        QFETCH(int, changeAfter);
        QFETCH(int, newSize);
        auto engine = engineWith(kPatched);
        QVERIFY(engine);

        // The progress fields are copied on each call, because the builder passes the same object
        // every time and stored references would all show the last state. onFinished runs inside
        // next(), before that step's result is pushed, hence done.length + 1 as the step number.
        // The loop limit keeps a sequence that never ends from hanging the test.
        const QJsonObject run = evaluateJson(*engine, QStringLiteral(R"((function (size, changeAfter, newSize) {
            var records = [], finished = [], done = [], sameRecord = true, record = null;
            var onFinished = function () { finished.push(done.length + 1); };
            var sequence = lib.getPatternsNormalBuilder(size, function (p) {
                if (record && record !== p) sameRecord = false;
                record = p;
                records.push({ total: p.total, built: p.built, percent: p.percent });
            }, onFinished);
            var same = lib.getPatternsNormalBuilder(size, null, onFinished) === sequence;
            for (var step = 1; step < 100000; step++) {
                var r = sequence.next();
                done.push(r.done);
                if (r.done) break;
                if (step === changeAfter && lib.getPatternsNormalBuilder(newSize, null, onFinished) !== sequence)
                    same = false;
            }
            var extra = sequence.next().done;
            var nullAfter = [lib.getPatternsNormalBuilder(200), lib.getPatternsNormalBuilder(),
                             lib.getPatternsNormalBuilder(500, function () {}, function () {})]
                .every(function (v) { return v === null; });
            return JSON.stringify({ records: records, finished: finished, done: done, same: same,
                                    sameRecord: sameRecord, extraDone: extra, nullAfter: nullAfter });
        })(%1, %2, %3))").arg(size).arg(changeAfter).arg(newSize)).toObject();

        const QJsonArray records = run.value(QStringLiteral("records")).toArray();
        QVERIFY(!records.isEmpty());
        const int total = records.first().toObject().value(QStringLiteral("total")).toInt();
        // A short list would leave little to slice. With more than 1000 entries, sizes of 200, 300
        // and 500 each need at least three slices.
        QVERIFY(total > 1000);

        // The positions each slice should end at, with the size in force for that slice.
        QList<int> expected;
        int position = 0;
        int current = size;
        while (position < total) {
            // The last slice is cut off at the total. For 200 changed to 500 after slice 1 and a
            // total of 1500, the loop gives 200, 700, 1200, 1500.
            position = qMin(position + current, total);
            expected << position;
            // Evaluated once slice number changeAfter has been added, so the new size first
            // applies to the slice after it, as in the script. A changeAfter of 0 never matches,
            // since the list already holds an entry here.
            if (expected.size() == changeAfter && newSize >= 1)
                current = newSize;
        }
        // One record per slice. The repeated builder calls in the script pass null as the progress
        // callback, so equal counts also show that the first callback stays in use.
        QCOMPARE(records.size(), expected.size());
        for (int i = 0; i < records.size(); ++i) {
            const QJsonObject r = records.at(i).toObject();
            QCOMPARE(r.value(QStringLiteral("total")).toInt(), total);
            QCOMPARE(r.value(QStringLiteral("built")).toInt(), expected.at(i));
            // The percentage is rounded down: 200 of 1500 gives 13. The multiplication is done in
            // 64 bits so that a long list can't overflow an int.
            QCOMPARE(r.value(QStringLiteral("percent")).toInt(), int(qint64(expected.at(i)) * 100 / total));
        }
        QVERIFY(run.value(QStringLiteral("sameRecord")).toBool());
        // Asking again during a build, even before its first step, has to return the sequence
        // already under way and not start a second one.
        QVERIFY(run.value(QStringLiteral("same")).toBool());

        // Done one step after the last slice, finished once at that step, null afterwards.
        const QJsonArray done = run.value(QStringLiteral("done")).toArray();
        // Three slices, for instance, give false, false, false, true: the step that builds the
        // last entries does not yet report the end.
        QCOMPARE(done.size(), expected.size() + 1);
        for (int i = 0; i < expected.size(); ++i)
            QVERIFY(!done.at(i).toBool());
        QVERIFY(done.last().toBool());
        // The script hands over the same callback in two or three calls, yet it may run only once.
        // With three slices the list must be exactly [4].
        QCOMPARE(run.value(QStringLiteral("finished")).toArray(), QJsonArray({ int(expected.size() + 1) }));
        QVERIFY(run.value(QStringLiteral("extraDone")).toBool());
        QVERIFY(run.value(QStringLiteral("nullAfter")).toBool());
    }

    void chunkedBuildReadsAsPublished_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("200 per slice") << 200;
        QTest::newRow("500 per slice") << 500;
    }

    // Builds the patterns in slices, then reads 3000 random texts with both libraries and expects
    // equal results. The published library is the reference, so no readings are written down here.
    void chunkedBuildReadsAsPublished()
    {
        QFETCH(int, size);
        auto patched = engineWith(kPatched);
        auto published = engineWith(publishedPath());
        QVERIFY(patched && published);
        // kBuildAll is a function expression in parentheses, and the appended part calls it with
        // the size. arg() applies only to that part and never scans the script itself.
        const QJsonObject built = evaluateJson(*patched, QString::fromLatin1(kBuildAll) + QStringLiteral("(%1)").arg(size)).toObject();
        QVERIFY(built.value(QStringLiteral("after")).toBool());
        // A build done in a single slice would not exercise the joins between slices.
        QVERIFY(built.value(QStringLiteral("steps")).toInt() > 1);

        // A word that an early slice's failure links would have hidden.
        QCOMPARE(patched->evaluate(QStringLiteral("lib.pinyin('更动中奖')")).toString(),
                 published->evaluate(QStringLiteral("lib.pinyin('更动中奖')")).toString());

        const QStringList words = dictionaryWords();
        // Guards the regular expression: if the file's layout changed, the comparison below would
        // otherwise run on few words or none.
        QVERIFY2(words.size() > 1000, "dictionary words not found in the published file");
        // The seed is fixed, 220 for the first row and 520 for the second, so each row has texts
        // of its own and a failure can be repeated.
        QRandomGenerator random(20 + size);
        QStringList texts;
        for (int i = 0; i < 3000; ++i) {
            QString text;
            // Two to four words are joined without a separator, so the end of one word and the
            // start of the next can form a third. Both libraries then have to choose the same
            // split.
            const int count = 2 + random.bounded(3);
            for (int w = 0; w < count; ++w)
                text += words.at(random.bounded(words.size()));
            texts << text;
        }
        const QString read = QStringLiteral(
            "(function (texts) { return JSON.stringify(texts.map(function (t) { return lib.pinyin(t); })); })");
        // The texts go in as an argument, not as script source, so they need no escaping. One call
        // reads the whole list and returns it as a single JSON string.
        const QJSValue ours = patched->evaluate(read).call({ patched->toScriptValue(texts) });
        const QJSValue theirs = published->evaluate(read).call({ published->toScriptValue(texts) });
        QVERIFY(!ours.isError() && !theirs.isError());
        const QJsonArray a = QJsonDocument::fromJson(ours.toString().toUtf8()).array();
        const QJsonArray b = QJsonDocument::fromJson(theirs.toString().toUtf8()).array();
        // Replies that failed to parse would both be empty arrays and compare equal at every
        // index, so the sizes are checked first.
        QCOMPARE(a.size(), texts.size());
        QCOMPARE(b.size(), texts.size());
        // Differences are collected so that the message can show up to five of them, each as text,
        // our reading and the published one.
        QStringList differences;
        for (int i = 0; i < texts.size(); ++i) {
            if (a.at(i) != b.at(i))
                differences << texts.at(i) + QStringLiteral(": ") + a.at(i).toString() + QStringLiteral(" / ") + b.at(i).toString();
        }
        QVERIFY2(differences.isEmpty(), qPrintable(differences.mid(0, 5).join(QLatin1Char('\n'))));
    }

    // The options are JavaScript source that is pasted into the script as its argument, so null
    // and unquoted keys are allowed.
    void cacheAgreesWithMatch_data()
    {
        QTest::addColumn<QString>("options");
        QTest::newRow("defaults") << QStringLiteral("null");
        QTest::newRow("first") << QStringLiteral("{ precision: 'first' }");
        QTest::newRow("start") << QStringLiteral("{ precision: 'start' }");
        QTest::newRow("every") << QStringLiteral("{ precision: 'every' }");
        QTest::newRow("any") << QStringLiteral("{ precision: 'any' }");
        QTest::newRow("first, continuous") << QStringLiteral("{ continuous: true }");
        QTest::newRow("any, continuous") << QStringLiteral("{ precision: 'any', continuous: true }");
        QTest::newRow("start, continuous, spaces kept") << QStringLiteral("{ precision: 'start', continuous: true, space: 'preserve' }");
        QTest::newRow("first, spaces kept") << QStringLiteral("{ space: 'preserve' }");
        QTest::newRow("any, spaces kept") << QStringLiteral("{ precision: 'any', space: 'preserve' }");
        QTest::newRow("v") << QStringLiteral("{ v: true }");
        QTest::newRow("any, v") << QStringLiteral("{ precision: 'any', v: true }");
        QTest::newRow("case sensitive") << QStringLiteral("{ insensitive: false }");
        QTest::newRow("any, case sensitive") << QStringLiteral("{ precision: 'any', insensitive: false }");
        QTest::newRow("start, last every") << QStringLiteral("{ precision: 'start', lastPrecision: 'every' }");
        QTest::newRow("first, last first") << QStringLiteral("{ lastPrecision: 'first' }");
        QTest::newRow("every, last any") << QStringLiteral("{ precision: 'every', lastPrecision: 'any' }");
    }

    // lib.match() is the reference: for every item and query, the cache has to give the same yes
    // or no that match() gives with the same options.
    void cacheAgreesWithMatch()
    {
        QFETCH(QString, options);
        static std::unique_ptr<QJSEngine> engine = engineWith(kPatched);
        QVERIFY(engine);
        const QJsonObject run = evaluateJson(*engine, QStringLiteral(R"((function (options) {
            var items = ["五常大米", "东北大米 5kg", "绿豆", "女儿红 黄酒", "Apple 苹果", "银行卡", "重庆小面",
                         "长白山人参", "  空格 开头", "123", "", "行长", "\uD840\uDC00字", "ABC Foods", "乐乐",
                         "一斤猪肉", "吕布", "Lü 绿茶", "长 长 长"];
            var queries = ["", "   ", "wcdm", "WCDM", "wuchang", "wcdx", "lv", "lü", "nv", "nü", "米", "da mi",
                           "x", "abc", "ABC", "a b c", "123", "zi", "chang", "zhang", "hang", "xing", "ll",
                           "lvcha", "lücha", "c c c", "ccc", "yjzr", "yijinzhurou", "yi jin"];
            items.forEach(function (item) {
                var full = lib.pinyin(item, { toneType: "none", type: "array", nonZh: "removed" });
                queries.push(full.map(function (p) { return p[0] || ""; }).join(""));
                queries.push(full.join(""));
                queries.push(full.join(" "));
                queries.push(full.join("").slice(1, 6));
            });
            var copy = function () { return options ? JSON.parse(JSON.stringify(options)) : options; };
            var cache = lib.createCache(items, copy(), true);
            var differences = [], matches = 0, pairs = 0;
            items.forEach(function (item) {
                queries.forEach(function (q) {
                    var expected = lib.match(item, q, copy()) !== null;
                    var actual = lib.hasPinyinMatch(cache, item, q);
                    pairs++;
                    if (expected) matches++;
                    if (expected !== actual) differences.push(item + " / " + q + ": " + actual);
                });
            });
            return JSON.stringify({ differences: differences, matches: matches, pairs: pairs });
        })(%1))").arg(options)).toObject();
        const QJsonArray differences = run.value(QStringLiteral("differences")).toArray();
        QStringList text;
        for (const QJsonValue &v : differences)
            text << v.toString();
        QVERIFY2(differences.isEmpty(), qPrintable(text.mid(0, 8).join(QLatin1Char('\n'))));
        // The table holds both outcomes.
        QVERIFY(run.value(QStringLiteral("matches")).toInt() > 20);
        // 19 items and 106 queries make 2014 pairs per row. With the limits on both sides, two
        // functions that agree by always giving one answer can't pass.
        QVERIFY(run.value(QStringLiteral("matches")).toInt() < run.value(QStringLiteral("pairs")).toInt() - 20);
    }

    // Collects all results in one object, in the order the script produces them, and checks them
    // afterwards. That order matters for the late text, which is queried before a rebuild, after
    // an unforced one and after a forced one.
    void cacheItems()
    {
        auto engine = engineWith(kPatched);
        QVERIFY(engine);
        // textSelector supplies the texts of an object item and keySelector the key it is stored
        // under; a plain string needs neither. The bare cache gets the same items without
        // selectors, to show which of them still count.
        const QJsonObject run = evaluateJson(*engine, QStringLiteral(R"((function () {
            var goods = [{ id: 1, names: ["五常大米", "Rice"] }, { id: 2, names: ["绿豆", 7, null] },
                         { id: 3, names: "not a list" }, { id: 4, names: ["银行"] }, "豆腐"];
            var selectors = { textSelector: function (g) { return g.names; }, keySelector: function (g) { return g.id; } };
            var cache = lib.createCache(goods, selectors, true);
            var bare = lib.createCache(goods, {}, true);
            var r = {
                entries: cache.cache.size,
                texts: Array.from(cache.getPinyin(2).keys()),
                rice: lib.hasPinyinMatch(cache, goods[0], "RICE"),
                wcdm: lib.hasPinyinMatch(cache, goods[0], "wcdm"),
                wuchang: lib.hasPinyinMatch(cache, goods[0], "wuchang"),
                wcdx: lib.hasPinyinMatch(cache, goods[0], "wcdx"),
                notListed: lib.hasPinyinMatch(cache, goods[2], "n"),
                text: lib.hasPinyinMatch(cache, "豆腐", "df"),
                d: lib.findMatches(cache, "d").map(function (g) { return typeof g === "string" ? g : g.id; }),
                blank: [lib.findMatches(cache, "").length, lib.findMatches(cache, "  ").length,
                        lib.hasPinyinMatch(cache, "豆腐", " ")],
                bareEntries: bare.cache.size,
                bare: lib.findMatches(bare, "d").map(function (g) { return typeof g === "string" ? g : g.id; })
            };
            cache.data.push("绿豆汤");
            r.lateBefore = lib.hasPinyinMatch(cache, "绿豆汤", "ldt");
            cache.build();
            r.lateUnforced = lib.hasPinyinMatch(cache, "绿豆汤", "ldt");
            cache.build(true);
            r.lateForced = lib.hasPinyinMatch(cache, "绿豆汤", "ldt");
            var empty = lib.createCache();
            empty.build();
            r.empty = [empty.data.length, empty.isBuilt, empty.cache.size];
            var unbuilt = lib.createCache(["五常大米"], null, false);
            r.unbuilt = [unbuilt.isBuilt, lib.hasPinyinMatch(unbuilt, "五常大米", "wcdm")];
            var any = { precision: "any" };
            lib.createCache([], any);
            r.anyLast = any.lastPrecision;
            return JSON.stringify(r);
        })())")).toObject();
        // Item 3 gets no entry because its names value is a string and not a list.
        QCOMPARE(run.value(QStringLiteral("entries")).toInt(), 4); // ids 1, 2, 4 and the text
        // The number and the null beside 绿豆 are dropped; they neither become texts nor cost the
        // item its entry.
        QCOMPARE(run.value(QStringLiteral("texts")).toArray(), QJsonArray({ QStringLiteral("绿豆") }));
        QVERIFY(run.value(QStringLiteral("rice")).toBool());
        QVERIFY(run.value(QStringLiteral("wcdm")).toBool());
        QVERIFY(run.value(QStringLiteral("wuchang")).toBool());
        QVERIFY(!run.value(QStringLiteral("wcdx")).toBool());
        QVERIFY(!run.value(QStringLiteral("notListed")).toBool());
        QVERIFY(run.value(QStringLiteral("text")).toBool());
        // Matches come back as the items themselves, in data order: 大 in item 1, 豆 in item 2 and
        // in the plain text. 银行 has no syllable starting with d.
        QCOMPARE(run.value(QStringLiteral("d")).toArray(), QJsonArray({ 1, 2, QStringLiteral("豆腐") }));
        // An empty or blank query finds nothing through the cache under the default options,
        // instead of listing everything.
        QCOMPARE(run.value(QStringLiteral("blank")).toArray(), QJsonArray({ 0, 0, false }));
        QCOMPARE(run.value(QStringLiteral("bareEntries")).toInt(), 1);
        // Without selectors the objects yield no texts, so only the plain string is indexed.
        QCOMPARE(run.value(QStringLiteral("bare")).toArray(), QJsonArray({ QStringLiteral("豆腐") }));
        QVERIFY(!run.value(QStringLiteral("lateBefore")).toBool());
        // Pushing to data does not index the new text, and build() leaves a cache that is already
        // built as it is. Code that changes data has to call build(true).
        QVERIFY(!run.value(QStringLiteral("lateUnforced")).toBool());
        QVERIFY(run.value(QStringLiteral("lateForced")).toBool());
        // Building a cache without items leaves isBuilt false, the same state the "no items" row
        // of buildGeneratorSteps() ends in.
        QCOMPARE(run.value(QStringLiteral("empty")).toArray(), QJsonArray({ 0, false, 0 }));
        // With false as the third argument nothing is indexed yet, and a lookup answers false
        // rather than starting the build.
        QCOMPARE(run.value(QStringLiteral("unbuilt")).toArray(), QJsonArray({ false, false }));
        // createCache() fills in lastPrecision on the caller's own object, so an options object
        // that is passed in does not stay as it was.
        QCOMPARE(run.value(QStringLiteral("anyLast")).toString(), QStringLiteral("any"));
    }

    // F50F reads as not done, 50 entries, not built; T120T as done, 120 entries, built.
    void buildGeneratorSteps_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("expected"); // per step: done, entries, built

        QTest::newRow("120 texts") << QStringLiteral("texts(120)")
                                   << QStringLiteral("F50F F100F T120T");
        // The second pause falls exactly on the last text, so the end takes a further step that
        // adds no entry.
        QTest::newRow("100 texts") << QStringLiteral("texts(100)")
                                   << QStringLiteral("F50F F100F T100T");
        QTest::newRow("30 texts") << QStringLiteral("texts(30)") << QStringLiteral("T30T");
        QTest::newRow("no items") << QStringLiteral("[]") << QStringLiteral("T0F");
        // Pauses count entries and not items. Item 100 is only entry 96 here, as the four values
        // in the middle yield nothing, so counting items would give F96F at the second step.
        QTest::newRow("uncached items do not count")
            << QStringLiteral("texts(60).concat([1, null, {}, 2]).concat(texts(45, \"绿豆\"))")
            << QStringLiteral("F50F F100F T105T");
    }

    void buildGeneratorSteps()
    {
        QFETCH(QString, data);
        QFETCH(QString, expected);
        static std::unique_ptr<QJSEngine> engine = engineWith(kPatched);
        QVERIFY(engine);
        // The index in each name keeps the texts distinct, so the cache size equals the number of
        // texts. The first next() must call a generatorDeleter left on the cache exactly once and
        // clear it; otherwise the script returns a single word that matches no expected row. The
        // final check is skipped for an empty cache, because that one never counts as built.
        const QJsonValue run = evaluateJson(*engine, QStringLiteral(R"((function () {
            var texts = function (n, name) { var a = []; for (var i = 0; i < n; i++) a.push((name || "大米") + i); return a; };
            var cache = lib.createCache(%1, null, false);
            var stopped = 0;
            cache.generatorDeleter = function () { stopped++; };
            var sequence = cache.buildGenerator();
            var steps = [];
            for (var i = 0; i < 50; i++) {
                var r = sequence.next();
                steps.push((r.done ? "T" : "F") + cache.cache.size + (cache.isBuilt ? "T" : "F"));
                if (i === 0 && (stopped !== 1 || cache.generatorDeleter !== null)) return JSON.stringify(["deleter"]);
                if (r.done) break;
            }
            // Built and not forced: a new sequence ends at once and keeps the entries.
            var size = cache.cache.size;
            var again = cache.buildGenerator(50, false).next();
            if (cache.isBuilt && (!again.done || cache.cache.size !== size)) steps.push("rebuilt");
            return JSON.stringify(steps);
        })())").arg(data));
        QStringList steps;
        for (const QJsonValue &v : run.toArray())
            steps << v.toString();
        // Compared as one string, so a failure shows the whole course of steps next to the
        // expected one.
        QCOMPARE(steps.join(QLatin1Char(' ')), expected);
    }
};

// QJSEngine needs an application object but no window system, so the variant without a GUI is
// enough.
QTEST_GUILESS_MAIN(TestPinyinPro)
#include "tst_pinyinpro.moc"
