/*
 * Checks that a QR code item paints exactly the symbol libqrencode makes for its text, that its
 * setters emit only on a change, and that a real decoder reads the picture back. encode() produces
 * the reference symbol and render() the image; compareModules() then samples one pixel per module.
 * Cases in which nothing may be painted use allTransparent() instead. The settings in encode()
 * have to match those of the item, or the two symbols differ although the item draws correctly.
 */
#include "ItemGrab.h"
#include "QrCodeItem.h"
#include "TestSupport.h"

#include <QPainter>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <qrencode.h>

#include <memory>

namespace {

// The symbol the item must draw for a text, straight from the library.
struct Symbol
{
    // Counted in modules per side; it stays 0 when the text could not be encoded.
    int width = 0;
    QList<bool> dark;
    // Modules are stored row by row: in a symbol 25 wide, row 2, column 3 is index 53. Both
    // arguments have to be below width.
    bool at(int row, int column) const { return dark.at(row * width + column); }
};

// Version 2, 25 modules per side, is the smallest symbol asked for; the library moves to a larger
// one when the text needs it. Eight-bit mode takes the UTF-8 bytes as they are, which keeps lower
// case and Chinese text intact.
Symbol encode(const QString &text)
{
    Symbol symbol;
    const QByteArray utf8 = text.toUtf8();
    QRcode *code = QRcode_encodeString(utf8.constData(), 2, QR_ECLEVEL_Q, QR_MODE_8, 1);
    // Null means the text could not be encoded. The empty symbol returned then fails the first
    // check in compareModules().
    if (!code)
        return symbol;
    symbol.width = code->width;
    // Only the lowest bit of each byte holds the colour; the others describe the module's role in
    // the symbol.
    for (int i = 0; i < code->width * code->width; ++i)
        symbol.dark.append(code->data[i] & 1);
    // The library hands ownership to the caller, so the bits are copied out before this call.
    QRcode_free(code);
    return symbol;
}

// Translucent pixels pass through premultiplied textures, which may round by a step or two.
bool sameColor(QRgb pixel, const QColor &color)
{
    const auto near = [](int a, int b) { return qAbs(a - b) <= 2; };
    return near(qAlpha(pixel), color.alpha()) && near(qRed(pixel), color.red())
        && near(qGreen(pixel), color.green()) && near(qBlue(pixel), color.blue());
}

} // namespace

class TestQrCodeItem : public QObject
{
    Q_OBJECT

private:
    QImage render(QrCodeItem *item) { return TestSupport::renderItem(item); }

    // Each module's centre pixel shows the module's colour.
    void compareModules(const QImage &image, const Symbol &symbol, const QColor &dark, const QColor &light)
    {
        // The check macros return from this helper only: the calling test goes on, although it is
        // already recorded as failed.
        QVERIFY(symbol.width > 0);
        // Width and height are scaled separately, so modules may be oblong and fractional. At 180
        // pixels and 25 modules a module is 7.2 wide: the first is sampled at pixel 3, the last at
        // 176.
        const qreal mw = qreal(image.width()) / symbol.width;
        const qreal mh = qreal(image.height()) / symbol.width;
        for (int i = 0; i < symbol.width; ++i) {
            for (int k = 0; k < symbol.width; ++k) {
                const QRgb pixel = image.pixel(int((k + 0.5) * mw), int((i + 0.5) * mh));
                const QColor &expected = symbol.at(i, k) ? dark : light;
                if (!sameColor(pixel, expected))
                    QFAIL(qPrintable(QStringLiteral("module (%1, %2) is %3, not %4")
                                         .arg(i).arg(k).arg(QColor::fromRgba(pixel).name(QColor::HexArgb),
                                                            expected.name(QColor::HexArgb))));
            }
        }
    }

    // A null image has no pixels and counts as transparent too, which is why some callers check
    // isNull() first.
    static bool allTransparent(const QImage &image)
    {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) != 0)
                    return false;
        return true;
    }

private slots:
    void defaults()
    {
        QrCodeItem item;
        QCOMPARE(item.width(), 100.0);
        QCOMPARE(item.height(), 100.0);
        QCOMPARE(item.size(), 100);
        QVERIFY(item.text().isEmpty());
        QCOMPARE(item.color(), QColor(0, 0, 0));
        QCOMPARE(item.bgColor(), QColor(255, 255, 255));
    }

    // The first four writes repeat the defaults, two of the colours in another notation, and must
    // stay silent. Counts can't be negative, so a sum of 0 means that each is 0.
    void writesEmitOnlyOnChange()
    {
        QrCodeItem item;
        QSignalSpy text(&item, &QrCodeItem::textChanged);
        QSignalSpy color(&item, &QrCodeItem::colorChanged);
        QSignalSpy bg(&item, &QrCodeItem::bgColorChanged);
        QSignalSpy size(&item, &QrCodeItem::sizeChanged);
        item.setText(QString());
        item.setColor(QColor("#000000"));
        item.setBgColor(QColor("white"));
        item.setSize(100);
        QCOMPARE(text.count() + color.count() + bg.count() + size.count(), 0);

        item.setText(QStringLiteral("abc"));
        item.setText(QStringLiteral("abc"));
        QCOMPARE(text.count(), 1);
        item.setColor(QColor("#111"));
        QCOMPARE(color.count(), 1);
        item.setBgColor(QColor(255, 255, 255, 128));
        QCOMPARE(bg.count(), 1);
    }

    void sizeSetsWidthAndHeight()
    {
        QrCodeItem item;
        QSignalSpy size(&item, &QrCodeItem::sizeChanged);
        item.setSize(180);
        QCOMPARE(size.count(), 1);
        QCOMPARE(item.width(), 180.0);
        QCOMPARE(item.height(), 180.0);
        // Width and height stay settable on their own; size does not follow them.
        item.setWidth(200);
        item.setHeight(100);
        QCOMPARE(item.size(), 180);
        // Writing the size it already has does nothing at all, so the width set by hand stays 200
        // and is not pulled back to 180.
        item.setSize(180);
        QCOMPARE(size.count(), 1);
        QCOMPARE(item.width(), 200.0);
    }

    void emptyItemDrawsNothing()
    {
        auto item = std::make_unique<QrCodeItem>();
        const QImage image = render(item.get());
        QVERIFY(!image.isNull());
        QVERIFY(allTransparent(image));
    }

    void modulesFillTheItem_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("modules");
        QTest::newRow("abc on the default item") << QStringLiteral("abc") << 100 << 100 << 25;
        QTest::newRow("size 180, fractional modules") << QStringLiteral("abc") << 180 << 180 << 25;
        QTest::newRow("wide item, oblong modules") << QStringLiteral("abc") << 200 << 100 << 25;
        // A module count of 0 leaves the symbol's width unchecked; the modules are still compared.
        QTest::newRow("lower case kept") << QStringLiteral("receiving-order-20240611-0001") << 150 << 150 << 0;
    }

    void modulesFillTheItem()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, modules);
        auto item = std::make_unique<QrCodeItem>();
        // Square rows go through setSize() and the others through width and height, so both ways
        // of sizing are drawn.
        if (width == height) {
            item->setSize(width);
        } else {
            item->setWidth(width);
            item->setHeight(height);
        }
        item->setText(text);
        const QImage image = render(item.get());
        QCOMPARE(image.size(), QSize(width, height));
        const Symbol symbol = encode(text);
        if (modules > 0)
            QCOMPARE(symbol.width, modules);
        compareModules(image, symbol, Qt::black, Qt::white);
        // No quiet zone: the finder pattern's dark corner module touches the item's corner.
        QVERIFY(sameColor(image.pixel(0, 0), Qt::black));
        QVERIFY(sameColor(image.pixel(width - 1, 0), Qt::black));
        // Only three corners are checked: a QR symbol has no finder pattern at the bottom right,
        // so the colour there depends on the data.
        QVERIFY(sameColor(image.pixel(0, height - 1), Qt::black));
    }

    void colorsAndTranslucentBackground()
    {
        auto item = std::make_unique<QrCodeItem>();
        const QColor dark("#112233");
        const QColor light(255, 255, 255, 128);
        item->setColor(dark);
        item->setBgColor(light);
        item->setText(QStringLiteral("abc"));
        const QImage image = render(item.get());
        // Light modules stay as translucent as the background; nothing else is mixed in.
        compareModules(image, encode(QStringLiteral("abc")), dark, light);
        // At 4 pixels per module this lies in the dark corner module but off the centre pixel (2,
        // 2) that compareModules() reads.
        QVERIFY(sameColor(image.pixel(1, 1), dark));
    }

    void decodesBackToItsText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("letters") << QStringLiteral("abc");
        QTest::newRow("url") << QStringLiteral("https://kelmor.local/receiving?order=RK20240611-0001&n=3");
        QTest::newRow("chinese") << QStringLiteral("智能称重");
        QTest::newRow("chinese and ascii") << QStringLiteral("收货单 RK-0001 重量 12.50kg");
        QTest::newRow("1024 ascii characters") << QString(1024, QLatin1Char('k'));
    }

    // A real decoder reads the grabbed symbol; the item draws no quiet zone, so the test adds one.
    void decodesBackToItsText()
    {
        QFETCH(QString, text);
        const QString zbar = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
        QVERIFY2(!zbar.isEmpty(), "zbarimg (package zbar-tools) is needed: run scripts/setup.sh");

        auto item = std::make_unique<QrCodeItem>();
        // Longer text needs more modules, so the item grows to keep each one several pixels wide
        // for the decoder.
        item->setSize(text.size() > 100 ? 600 : 300);
        item->setText(text);
        const QImage image = render(item.get());
        QVERIFY(!image.isNull());
        QVERIFY(!allTransparent(image));

        // 80 extra pixels in each direction, with the image drawn at (40, 40), leave a white
        // border of 40 on every side.
        QImage framed(image.size() + QSize(80, 80), QImage::Format_RGB32);
        framed.fill(Qt::white);
        QPainter painter(&framed);
        painter.drawImage(40, 40, image);
        painter.end();

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("code.png"));
        QVERIFY(framed.save(file));
        QByteArray out;
        QByteArray err;
        const int code = TestSupport::runProgram(zbar, {QStringLiteral("--quiet"), QStringLiteral("--raw"), file},
                                                 dir.path(), 20000, &out, &err);
        QVERIFY2(code == 0, err.constData());
        // zbarimg ends its output with a line break that is not part of the text; just that one is
        // removed.
        if (out.endsWith('\n'))
            out.chop(1);
        QCOMPARE(QString::fromUtf8(out), text);
    }

    void textsThatAreNotDrawn_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("1025 characters") << QString(1025, QLatin1Char('k'));
        // 3072 UTF-8 bytes: more than any symbol at level Q holds.
        QTest::newRow("1024 chinese characters") << QString(1024, QChar(0x91CD));
    }

    // The rows reach two different limits. 1025 bytes would still fit a level Q symbol, so the
    // first shows a cap on the number of characters; the second has 1024, a length that
    // decodesBackToItsText() draws in ASCII, but fails on its bytes.
    void textsThatAreNotDrawn()
    {
        QFETCH(QString, text);
        auto item = std::make_unique<QrCodeItem>();
        item->setSize(200);
        item->setText(text);
        const QImage image = render(item.get());
        QVERIFY(!image.isNull());
        QVERIFY(allTransparent(image));
    }

    // Uses one item throughout, so a symbol left over from the text before would show up in the
    // cleared or the second image.
    void repaintsWithTheNewText()
    {
        auto item = std::make_unique<QrCodeItem>();
        item->setText(QStringLiteral("abc"));
        const QImage first = render(item.get());
        item->setText(QString());
        const QImage cleared = render(item.get());
        item->setText(QStringLiteral("xyz"));
        const QImage second = render(item.get());
        compareModules(first, encode(QStringLiteral("abc")), Qt::black, Qt::white);
        QVERIFY(allTransparent(cleared));
        compareModules(second, encode(QStringLiteral("xyz")), Qt::black, Qt::white);
    }
};

// The items are rendered, so this test needs a GUI application object.
QTEST_MAIN(TestQrCodeItem)

#include "tst_qrcodeitem.moc"
