// The script libraries the module lists (PinyinPro, Chart): Qt evaluates every script a
// module's listing names at the first `import Kelmor`, so the listing names stand-ins that
// cost nothing until the first use and then hand over to the library itself.
#include "BenchSupport.h"

#include <QFile>
#include <QQmlAbstractUrlInterceptor>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QtTest>

namespace {

const QString kPinyinLibrary = QStringLiteral("/src/qml/js/PinyinPro.mjs");
const QString kChartLibrary = QStringLiteral("/src/qml/js/Chart.js");

using BenchSupport::residentKb;

// Notes every script file the engine loads.
class ScriptRecorder : public QQmlAbstractUrlInterceptor
{
public:
    QUrl intercept(const QUrl &url, DataType type) override
    {
        if (type == JavaScriptFile)
            scripts << url.toString();
        return url;
    }
    bool loaded(const QString &path) const
    {
        return std::any_of(scripts.begin(), scripts.end(), [&](const QString &s) { return s.endsWith(path); });
    }
    QStringList scripts;
};

// A document that imports the module and nothing else, and the two libraries by path for
// comparison (in a second document, created only when asked for).
const char kImporter[] = "import QtQml\nimport Kelmor\nQtObject {}\n";
const char kByPath[] = "import QtQml\n"
                       "import \"qrc:/qt/qml/Kelmor/src/qml/js/PinyinPro.mjs\" as PinyinLibrary\n"
                       "import \"qrc:/qt/qml/Kelmor/src/qml/js/Chart.js\" as ChartLibrary\n"
                       "QtObject {}\n";

struct Engine {
    QQmlEngine engine;
    ScriptRecorder recorder;
    std::unique_ptr<QObject> importer;
    std::unique_ptr<QObject> byPath;

    Engine()
    {
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine.addUrlInterceptor(&recorder);
    }
    ~Engine() { engine.removeUrlInterceptor(&recorder); }

    QObject *create(const char *qml, const QString &name)
    {
        QQmlComponent component(&engine);
        component.setData(qml, QUrl(QStringLiteral("qrc:/qt/qml/Kelmor/tests/%1.qml").arg(name)));
        QObject *object = component.create();
        if (!object)
            qWarning("%s", qPrintable(component.errorString()));
        return object;
    }
    QVariant eval(QObject *scope, const QString &expression)
    {
        QQmlExpression e(qmlContext(scope), scope, expression);
        const QVariant v = e.evaluate();
        if (e.hasError())
            qWarning("%s", qPrintable(e.error().toString()));
        return v.canConvert<QJSValue>() ? v.value<QJSValue>().toVariant() : v;
    }
};

} // namespace

class TestScriptLibraryEntry : public QObject
{
    Q_OBJECT

private slots:
    // Memory tells evaluation: the pinyin library's dictionary takes megabytes (its module
    // file is loaded with the Pinyin singleton's document, unevaluated); Chart.js is not even
    // loaded until used.
    void importEvaluatesNeitherLibrary()
    {
        Engine e;
        std::unique_ptr<QObject> warm(e.create("import QtQml\nimport QtQuick\nQtObject {}\n", QStringLiteral("Warm")));
        QVERIFY(warm);
        const qint64 beforeImport = residentKb();
        e.importer.reset(e.create(kImporter, QStringLiteral("Importer")));
        QVERIFY(e.importer);
        const qint64 afterImport = residentKb();
        // The listed entries are loaded at the import; Chart.js is not.
        QVERIFY2(e.recorder.loaded(QStringLiteral("/src/qml/js/pinyinProOnFirstUse.mjs")), qPrintable(e.recorder.scripts.join(' ')));
        QVERIFY2(e.recorder.loaded(QStringLiteral("/src/qml/js/chartOnFirstUse.js")), qPrintable(e.recorder.scripts.join(' ')));
        QVERIFY2(!e.recorder.loaded(kChartLibrary), qPrintable(e.recorder.scripts.join(' ')));
        QCOMPARE(e.eval(e.importer.get(), QStringLiteral("typeof PinyinPro.pinyin + ' ' + typeof Chart.Chart")).toString(),
                 QStringLiteral("function function"));
        QVERIFY(!e.recorder.loaded(kChartLibrary));

        QCOMPARE(e.eval(e.importer.get(), QStringLiteral("PinyinPro.pinyin('汉')")).toString(), QStringLiteral("hàn"));
        const qint64 afterFirstCall = residentKb();
        QVERIFY2(afterImport - beforeImport < afterFirstCall - afterImport,
                 qPrintable(QStringLiteral("import %1 kB, first call %2 kB").arg(afterImport - beforeImport).arg(afterFirstCall - afterImport)));
        QVERIFY(!e.recorder.loaded(kChartLibrary));
        QCOMPARE(e.eval(e.importer.get(), QStringLiteral("typeof Chart.Chart.defaults")).toString(), QStringLiteral("object"));
        QVERIFY(e.recorder.loaded(kChartLibrary));
    }

    // The first use evaluates the library (only that one), and gives what the library gives.
    void firstUseHandsOverToTheLibrary_data()
    {
        QTest::addColumn<QString>("library");
        QTest::addColumn<QString>("listed");
        QTest::addColumn<QString>("direct");
        QTest::newRow("pinyin") << kPinyinLibrary << "PinyinPro.pinyin('汉语拼音', { toneType: 'num' })"
                                << "PinyinLibrary.pinyin('汉语拼音', { toneType: 'num' })";
        QTest::newRow("pinyin match") << kPinyinLibrary << "JSON.stringify(PinyinPro.match('中文拼音', 'zwp'))"
                                      << "JSON.stringify(PinyinLibrary.match('中文拼音', 'zwp'))";
        QTest::newRow("pinyin output forms") << kPinyinLibrary
                                             << "JSON.stringify(Object.keys(PinyinPro.OutputFormat).map(k => [k, PinyinPro.OutputFormat[k]]))"
                                             << "JSON.stringify(Object.keys(PinyinLibrary.OutputFormat).map(k => [k, PinyinLibrary.OutputFormat[k]]))";
        QTest::newRow("pinyin exports") << kPinyinLibrary << "JSON.stringify(Object.keys(PinyinPro).sort())"
                                        << "JSON.stringify(Object.keys(PinyinLibrary).sort())";
        QTest::newRow("chart defaults") << kChartLibrary << "Chart.Chart.defaults.global.defaultFontSize"
                                        << "ChartLibrary.Chart.defaults.global.defaultFontSize";
        QTest::newRow("chart members") << kChartLibrary << "JSON.stringify(Object.keys(Chart.Chart.controllers).sort())"
                                       << "JSON.stringify(Object.keys(ChartLibrary.Chart.controllers).sort())";
    }

    void firstUseHandsOverToTheLibrary()
    {
        QFETCH(QString, library);
        QFETCH(QString, listed);
        QFETCH(QString, direct);
        Engine e;
        e.importer.reset(e.create(kImporter, QStringLiteral("Importer")));
        QVERIFY(e.importer);
        const QVariant got = e.eval(e.importer.get(), listed);
        QVERIFY(e.recorder.loaded(library));
        if (library == kPinyinLibrary)
            QVERIFY(!e.recorder.loaded(kChartLibrary));
        QVERIFY(got.isValid() && !got.toString().isEmpty() && got.toString() != QLatin1String("[]"));

        e.byPath.reset(e.create(kByPath, QStringLiteral("ByPath")));
        QVERIFY(e.byPath);
        QCOMPARE(e.eval(e.byPath.get(), direct), got);
        // The library file is loaded once per engine, whichever way it is reached.
        QCOMPARE(e.recorder.scripts.filter(library).size(), 1);
    }

    // Instances made through the listed constructor are the library's own.
    void chartInstancesAreTheLibrarys()
    {
        Engine e;
        e.importer.reset(e.create(kImporter, QStringLiteral("Importer")));
        e.byPath.reset(e.create(kByPath, QStringLiteral("ByPath")));
        QVERIFY(e.importer && e.byPath);
        QCOMPARE(e.eval(e.importer.get(), QStringLiteral(
                            "(function () { var c = new Chart.Chart.Scale({ ctx: null, options: {} });"
                            "  return [c instanceof Chart.Chart.Element, Chart.Chart.Scale === Chart.Chart.Scale,"
                            "          typeof Chart.Chart.helpers.each].join() })()")).toString(),
                 QStringLiteral("true,true,function"));
        e.eval(e.importer.get(), QStringLiteral("Chart.Chart.fromTheListing = 7"));
        QCOMPARE(e.eval(e.byPath.get(), QStringLiteral("ChartLibrary.Chart.fromTheListing")).toInt(), 7);
    }
};

QTEST_MAIN(TestScriptLibraryEntry)
#include "tst_scriptlibraryentry.moc"
