// kelmor-bench-pinyin [--runs N]
//
// One run, three figures, each a ratio or a bound measured here:
//  1. loading the module file against the published pinyin-pro file, which builds all its
//     word patterns at load (both compiled from disk in fresh engines; target <= 0.3);
//  2. the pinyin window's build, 200 patterns a slice: the longest slice and the final
//     relink of the tree (target: each under 50 ms);
//  3. 20 queries over 5000 goods names: findMatches on a cache against the library's match
//     for every name (target: at least 5x faster), with the cache's build time.
#include "SeedData.h"
#include "Startup.h"
#include "BenchSupport.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJSEngine>
#include <QLoggingCategory>
#include <QTextStream>

#include <algorithm>
#include <memory>

namespace {

const QString kModuleFile = QStringLiteral(KELMOR_MODULE_DIR "/src/qml/js/PinyinPro.mjs");
const QString kModuleResource = QStringLiteral(":/qt/qml/Kelmor/src/qml/js/PinyinPro.mjs");
const QString kPublishedFile = QStringLiteral(KELMOR_SOURCE_DIR "/node_modules/pinyin-pro/dist/index.mjs");

QTextStream out(stdout);

using BenchSupport::median;

// Milliseconds to import `file` into a fresh engine; the engine is handed back in `keep`.
double loadMs(const QString &file, std::unique_ptr<QJSEngine> *keep = nullptr)
{
    auto engine = std::make_unique<QJSEngine>();
    QElapsedTimer timer;
    timer.start();
    const QJSValue module = engine->importModule(file);
    const double ms = timer.nsecsElapsed() / 1e6;
    if (module.isError()) {
        out << "cannot load " << file << ": " << module.toString() << Qt::endl;
        ::exit(1);
    }
    engine->globalObject().setProperty(QStringLiteral("lib"), module);
    if (keep)
        *keep = std::move(engine);
    return ms;
}

QStringList goodsNames(int count)
{
    const QList<SeedData::Product> products = SeedData::products();
    const QStringList prefixes = { QString(), QStringLiteral("精品"), QStringLiteral("有机"), QStringLiteral("东北"),
                                   QStringLiteral("特级"), QStringLiteral("新鲜"), QStringLiteral("进口") };
    const QStringList suffixes = { QString(), QStringLiteral(" 500g"), QStringLiteral(" 1kg"), QStringLiteral("(散装)"),
                                   QStringLiteral(" 礼盒装"), QStringLiteral(" A级"), QStringLiteral(" 2.5kg 袋装") };
    QStringList names;
    for (int i = 0; names.size() < count; ++i) {
        const SeedData::Product &p = products.at(i % products.size());
        const int round = i / products.size();
        names << prefixes.at(round % prefixes.size()) + p.name + suffixes.at((round / prefixes.size() + i) % suffixes.size())
                     + (round >= prefixes.size() * suffixes.size() ? QString::number(round) : QString());
    }
    return names;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Also keeps the module's library (and its resources) linked in.
    Kelmor::setApplicationIdentity();
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Loads per file (median taken)."),
                                  QStringLiteral("n"), QStringLiteral("5"));
    parser.addOption(runsOption);
    parser.process(app);
    const int runs = qMax(1, parser.value(runsOption).toInt());
    // The published file is compiled at run time, with the compiler's style notes.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.qml.compiler.warning=false"));

    // 1. Loading.
    QList<double> ours, theirs, resource;
    for (int i = 0; i < runs; ++i) {
        ours << loadMs(kModuleFile);
        theirs << loadMs(kPublishedFile);
        resource << loadMs(kModuleResource);
    }
    const double loadRatio = median(ours) / median(theirs);
    out << "load (median of " << runs << "): module file " << QString::number(median(ours), 'f', 1)
        << " ms, published file " << QString::number(median(theirs), 'f', 1) << " ms, ratio "
        << QString::number(loadRatio, 'f', 3) << " (target <= 0.3) "
        << (loadRatio <= 0.3 ? "PASS" : "FAIL") << Qt::endl;
    out << "      module from the program's resources (compiled ahead of time): "
        << QString::number(median(resource), 'f', 1) << " ms" << Qt::endl;

    // 2. The window's build in slices of 200.
    std::unique_ptr<QJSEngine> timed;
    loadMs(kModuleResource, &timed);
    QJSValue sequence = timed->evaluate(QStringLiteral("lib.getPatternsNormalBuilder(200)"));
    QJSValue next = sequence.property(QStringLiteral("next"));
    QList<double> native;
    for (;;) {
        QElapsedTimer t;
        t.start();
        const QJSValue r = next.callWithInstance(sequence);
        native << t.nsecsElapsed() / 1e6;
        if (r.property(QStringLiteral("done")).toBool())
            break;
    }
    const double relink = native.takeLast();
    const double longest = *std::max_element(native.cbegin(), native.cend());
    double sum = relink;
    for (double v : native)
        sum += v;
    out << "window build (200 a slice): " << native.size() << " slices, longest "
        << QString::number(longest, 'f', 2) << " ms, final relink " << QString::number(relink, 'f', 2)
        << " ms, all " << QString::number(sum, 'f', 1) << " ms (target: each under 50 ms) "
        << (longest < 50 && relink < 50 ? "PASS" : "FAIL") << Qt::endl;

    // 3. Queries over goods names.
    const QStringList names = goodsNames(5000);
    const QStringList queries = { "dm", "xm", "jp", "yj", "lvd", "niurou", "zr", "hs", "ht", "jd",
                                  "cy", "xr", "mf", "hd", "hz", "shanyao", "lo", "jc", "dj", "pgl" };
    timed->globalObject().setProperty(QStringLiteral("names"), timed->toScriptValue(names));
    timed->globalObject().setProperty(QStringLiteral("queries"), timed->toScriptValue(queries));
    QElapsedTimer t;
    t.start();
    timed->evaluate(QStringLiteral("var cache = lib.createCache(names, null, true);"));
    const double cacheBuild = t.nsecsElapsed() / 1e6;
    t.restart();
    const QJSValue cached = timed->evaluate(QStringLiteral(
        "queries.map(function (q) { return lib.findMatches(cache, q).length; }).join(',')"));
    const double cachedMs = t.nsecsElapsed() / 1e6;
    t.restart();
    const QJSValue plain = timed->evaluate(QStringLiteral(
        "queries.map(function (q) { return names.filter(function (n) { return lib.match(n, q) !== null; }).length; }).join(',')"));
    const double plainMs = t.nsecsElapsed() / 1e6;
    const double speedup = plainMs / cachedMs;
    out << "queries (20 over " << names.size() << " names): library match " << QString::number(plainMs, 'f', 1)
        << " ms, cache " << QString::number(cachedMs, 'f', 1) << " ms, " << QString::number(speedup, 'f', 1)
        << "x faster (target >= 5x) " << (speedup >= 5 ? "PASS" : "FAIL")
        << "; cache build " << QString::number(cacheBuild, 'f', 1) << " ms" << Qt::endl;
    if (cached.toString() != plain.toString()) {
        out << "match counts differ: cache " << cached.toString() << " / library " << plain.toString() << Qt::endl;
        return 1;
    }
    out << "match counts per query (both ways): " << cached.toString() << Qt::endl;
    return loadRatio <= 0.3 && longest < 50 && relink < 50 && speedup >= 5 ? 0 : 1;
}
