/*
 * Checks an icon font and the QML names for its glyphs against a plain-text table. The table is
 * read from the source tree, while the font comes from the compiled-in resources. Both are loaded
 * once, before the tests, and stay unchanged in the fixture. One test looks up glyphs, one probes
 * the font's range, and one evaluates a small QML object per row.
 */
#include "TestSupport.h"
#include "Tools.h"

#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRawFont>
#include <QtTest>

namespace {

struct Row
{
    QString name;
    char32_t code;
};

// A file that cannot be opened gives an empty list, which the row count check in initTestCase
// turns into a failure.
QList<Row> readTable()
{
    QList<Row> rows;
    QFile file(TestSupport::sourceDir() + "/src/qml/font/icons.map");
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return rows;
    while (!file.atEnd()) {
        // Text after '#' is dropped, so comment lines end up with no fields. A row needs three
        // fields, though only the name and the hexadecimal code are kept: "E700" becomes 0xE700.
        const QString line = QString::fromUtf8(file.readLine()).section('#', 0, 0).trimmed();
        const QStringList fields = line.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
        if (fields.size() >= 3)
            rows.append({ fields.at(0), char32_t(fields.at(1).toUInt(nullptr, 16)) });
    }
    return rows;
}

// Returns 0, the index fonts reserve for a missing glyph, when nothing is found.
quint32 glyphOf(const QRawFont &font, char32_t code)
{
    const QString text = QString::fromUcs4(&code, 1);
    QList<quint32> glyphs = font.glyphIndexesForString(text);
    return glyphs.isEmpty() ? 0 : glyphs.first();
}

} // namespace

// The generated font and IconsDef follow one table: every named icon has its own glyph at
// its code point, and IconsDef gives the same code point under the same name.
class TestIconFont : public QObject
{
    Q_OBJECT

private:
    QRawFont m_font;
    QList<Row> m_rows;

private slots:
    void initTestCase()
    {
        Tools keepLinked(nullptr); // the resources live in the module's library
        Q_UNUSED(keepLinked);
        m_rows = readTable();
        // Without rows the loops below would pass without checking anything.
        QVERIFY(m_rows.size() >= 9);
        QFile file(":/qt/qml/Kelmor/src/qml/font/icons.ttf");
        QVERIFY(file.open(QIODevice::ReadOnly));
        m_font.loadFromData(file.readAll(), 16, QFont::PreferDefaultHinting);
        QVERIFY(m_font.isValid());
    }

    void everyNamedIconHasItsOwnGlyph()
    {
        const quint32 box = glyphOf(m_font, 0xE701); // a code point no view names
        QVERIFY(box != 0);
        QSet<quint32> seen;
        for (const Row &row : std::as_const(m_rows)) {
            const quint32 glyph = glyphOf(m_font, row.code);
            QVERIFY2(glyph != 0 && glyph != box, qPrintable(row.name));
            // Two rows sharing a code point fail here too, as they yield the same glyph.
            QVERIFY2(!seen.contains(glyph), qPrintable(row.name));
            seen.insert(glyph);
        }
    }

    void theWholeRangeIsCovered()
    {
        for (char32_t code : { 0xE700u, 0xE8BAu, 0xF1DBu, 0xF8B3u })
            QVERIFY(m_font.supportsCharacter(code));
        // The range ends at 0xF8B3, so the next code point must be absent.
        QVERIFY(!m_font.supportsCharacter(char32_t(0xF8B4)));
    }

    void iconsDefFollowsTheTable()
    {
        QQmlEngine engine;
        engine.addImportPath("qrc:/qt/qml");
        for (const Row &row : std::as_const(m_rows)) {
            QQmlComponent component(&engine);
            component.setData(QStringLiteral("import QtQml\nimport Kelmor\nQtObject { property var code: IconsDef.Type.%1 }\n")
                                      .arg(row.name).toUtf8(), QUrl());
            // The caller owns the created object; declared last, it is destroyed before its
            // component and the engine.
            std::unique_ptr<QObject> object(component.create());
            QVERIFY2(object, qPrintable(component.errorString()));
            QCOMPARE(object->property("code").toUInt(), uint(row.code));
        }
    }
};

QTEST_MAIN(TestIconFont)
#include "tst_iconfont.moc"
