/*
 * Checks the item's property defaults, its change signals and the pixels it paints. The drawing
 * cases create an item, set its properties, pass it to render(), which sizes it and returns its
 * picture, and then sample pixels with isColor() and isTransparent(). They delete the item before
 * checking the picture, because a failing check returns from the method at once and would leak it.
 * Expected positions are worked out from the size, radius and pen width, with margins for
 * antialiased edges. Where no exact picture is known, two renderings are compared with each other
 * instead.
 */
#include "CustomRectangle.h"
#include "ItemGrab.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <limits>

namespace {

// The two colours differ by 180 in red and 190 in blue but only by 10 in green, so even the widest
// tolerance used here, 40, cannot take one for the other.
const QColor kFill(200, 30, 30);
const QColor kBorder(20, 40, 220);

bool isTransparent(QRgb pixel)
{
    // Up to 15 of 255 passes as empty, which leaves room for a pixel that an antialiased curve
    // barely touches.
    return qAlpha(pixel) < 16;
}

// The tolerance applies to each channel and includes its limit: with 24, a red from 176 to 224
// passes for kFill. Alpha is checked apart, so a half-covered edge pixel fails even if its colour
// is right.
bool isColor(QRgb pixel, const QColor &color, int tolerance = 24, int minAlpha = 240)
{
    return qAlpha(pixel) >= minAlpha && qAbs(qRed(pixel) - color.red()) <= tolerance
        && qAbs(qGreen(pixel) - color.green()) <= tolerance
        && qAbs(qBlue(pixel) - color.blue()) <= tolerance;
}

QString describe(QRgb pixel)
{
    return QStringLiteral("argb(%1, %2, %3, %4)")
        .arg(qAlpha(pixel)).arg(qRed(pixel)).arg(qGreen(pixel)).arg(qBlue(pixel));
}

} // namespace

class TestCustomRectangle : public QObject
{
    Q_OBJECT

private:
    QImage render(CustomRectangle *rect, const QSize &size)
    {
        // The item stays the caller's, who may change it and render it again before deleting it.
        rect->setSize(size);
        return TestSupport::renderItem(rect);
    }

private slots:
    void defaults()
    {
        CustomRectangle rect;
        QCOMPARE(rect.color(), QColor(Qt::white));
        QCOMPARE(rect.radius(), QList<int>({0, 0, 0, 0}));
        QCOMPARE(rect.borderWidth(), 0.0);
        QCOMPARE(rect.borderColor(), QColor(Qt::black));
        QCOMPARE(rect.borderStyle(), Qt::SolidLine);
        QVERIFY(rect.dashPattern().isEmpty());
        // Black is opaque, so it is the width of 0 that makes the default border invalid.
        QVERIFY(!rect.borderValid());
    }

    void writesEmitOnlyOnChange()
    {
        CustomRectangle rect;
        QSignalSpy color(&rect, &CustomRectangle::colorChanged);
        QSignalSpy radius(&rect, &CustomRectangle::radiusChanged);
        QSignalSpy width(&rect, &CustomRectangle::borderWidthChanged);
        QSignalSpy borderColor(&rect, &CustomRectangle::borderColorChanged);
        QSignalSpy style(&rect, &CustomRectangle::borderStyleChanged);
        QSignalSpy dashes(&rect, &CustomRectangle::dashPatternChanged);

        // These writes repeat the defaults, partly in another form: "#ffffff" equals Qt::white and
        // QColor(0, 0, 0) equals Qt::black. None of them may emit.
        rect.setColor(QColor("#ffffff"));
        rect.setRadius({0, 0, 0, 0});
        rect.setBorderWidth(0);
        rect.setBorderColor(QColor(0, 0, 0));
        rect.setBorderStyle(Qt::SolidLine);
        rect.setDashPattern({});
        QCOMPARE(color.count() + radius.count() + width.count() + borderColor.count()
                     + style.count() + dashes.count(), 0);

        rect.setColor(kFill);
        rect.setColor(kFill);
        QCOMPARE(color.count(), 1);
        // A list longer than the four corners is kept and returned whole, so dropping the fifth
        // entry below counts as a change although the corners stay the same.
        rect.setRadius({1, 2, 3, 4, 5});
        rect.setRadius({1, 2, 3, 4, 5});
        QCOMPARE(radius.count(), 1);
        QCOMPARE(rect.radius(), QList<int>({1, 2, 3, 4, 5}));
        rect.setRadius({1, 2, 3, 4});
        QCOMPARE(radius.count(), 2);
        rect.setDashPattern({6, 4});
        rect.setDashPattern({6, 4});
        QCOMPARE(dashes.count(), 1);
        rect.setBorderStyle(Qt::DashLine);
        QCOMPARE(style.count(), 1);
        rect.setBorderColor(kBorder);
        QCOMPARE(borderColor.count(), 1);

        // NaN never equals the stored value, so every write of one counts.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        rect.setBorderWidth(nan);
        rect.setBorderWidth(nan);
        QCOMPARE(width.count(), 2);
        QVERIFY(std::isnan(rect.borderWidth()));
    }

    void borderValid_data()
    {
        // A border is valid when its width rounds to at least 1 and its colour is valid and not
        // fully transparent. So 0.5 passes and 0.49 does not, and an alpha of 1 is enough.
        QTest::addColumn<double>("width");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<bool>("valid");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("one") << 1.0 << QColor(Qt::black) << true;
        QTest::newRow("half rounds up") << 0.5 << QColor(Qt::black) << true;
        QTest::newRow("just below half") << 0.49 << QColor(Qt::black) << false;
        QTest::newRow("zero") << 0.0 << QColor(Qt::black) << false;
        QTest::newRow("negative") << -2.0 << QColor(Qt::black) << false;
        QTest::newRow("not a number") << nan << QColor(Qt::black) << false;
        QTest::newRow("transparent colour") << 3.0 << QColor(0, 0, 0, 0) << false;
        QTest::newRow("faint colour") << 3.0 << QColor(0, 0, 0, 1) << true;
        // A default QColor reports an alpha of 255, so a test of alpha alone would let it through.
        QTest::newRow("invalid colour") << 3.0 << QColor() << false;
    }

    void borderValid()
    {
        QFETCH(double, width);
        QFETCH(QColor, color);
        QFETCH(bool, valid);
        CustomRectangle rect;
        rect.setBorderWidth(width);
        rect.setBorderColor(color);
        QCOMPARE(rect.borderValid(), valid);
    }

    void cornerRadii_data()
    {
        // A missing entry means a sharp corner, and entries after the fourth have no effect.
        QTest::addColumn<QList<int>>("radius");
        QTest::addColumn<QList<int>>("effective"); // top-left, top-right, bottom-right, bottom-left
        QTest::newRow("all equal") << QList<int>{12, 12, 12, 12} << QList<int>{12, 12, 12, 12};
        QTest::newRow("mixed with a sharp corner") << QList<int>{0, 24, 12, 24} << QList<int>{0, 24, 12, 24};
        QTest::newRow("only the first") << QList<int>{30} << QList<int>{30, 0, 0, 0};
        QTest::newRow("two") << QList<int>{0, 20} << QList<int>{0, 20, 0, 0};
        QTest::newRow("empty list") << QList<int>{} << QList<int>{0, 0, 0, 0};
        QTest::newRow("extra entries ignored") << QList<int>{10, 20, 30, 16, 50} << QList<int>{10, 20, 30, 16};
    }

    // A rounded corner leaves the pixels on its diagonal near the corner empty and fills those
    // further in; a sharp corner fills its corner pixel.
    void cornerRadii()
    {
        QFETCH(QList<int>, radius);
        QFETCH(QList<int>, effective);
        auto *rect = new CustomRectangle;
        rect->setColor(kFill);
        rect->setRadius(radius);
        // Neighbouring radii in the table fit their side, at most 20 + 30 = 50 against a height of
        // 100, so no row depends on how radii that are too large are treated. With no border set,
        // the fill reaches the outer edge.
        const QSize size(120, 100);
        const QImage image = render(rect, size);
        delete rect;
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), size);

        // Corner origin and the inward direction of its diagonal.
        const QPoint origin[4] = {{0, 0}, {size.width() - 1, 0},
                                  {size.width() - 1, size.height() - 1}, {0, size.height() - 1}};
        // Both arrays go clockwise from the top left, in the order of the effective radii.
        const QPoint inward[4] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
        for (int c = 0; c < 4; ++c) {
            const int r = effective.at(c);
            // Steps d pixels in x and in y: for the bottom-right corner, d = 3 gives (116, 96).
            const auto at = [&](int d) { return image.pixel(origin[c] + inward[c] * d); };
            // With r = 0 both diagonal samples would fall on the corner pixel and demand that it
            // be empty and filled at once.
            if (r == 0) {
                QVERIFY2(isColor(at(0), kFill), qPrintable(QStringLiteral("corner %1 is sharp: %2").arg(c).arg(describe(at(0)))));
                continue;
            }
            // The arc crosses the diagonal about 0.29 r from the corner.
            const int outside = int(r * 0.2);
            // The factor 0.29 is 1 - 1/√2. For r = 24 the arc crosses at about 7.0, and the
            // samples are pixels 4 and 10. For r = 10 it crosses at 2.9, so the outer sample,
            // pixel 2, may be touched slightly.
            const int inside = int(std::ceil(r * 0.4));
            QVERIFY2(isTransparent(at(outside)), qPrintable(QStringLiteral("corner %1 outside: %2").arg(c).arg(describe(at(outside)))));
            QVERIFY2(isColor(at(inside), kFill), qPrintable(QStringLiteral("corner %1 inside: %2").arg(c).arg(describe(at(inside)))));
            // Along the edges the curve starts at r from the corner: just beyond it the edge is filled.
            const QPoint alongX(inward[c].x() * (r + 2), 0);
            const QPoint alongY(0, inward[c].y() * (r + 2));
            QVERIFY(isColor(image.pixel(origin[c] + alongX), kFill));
            QVERIFY(isColor(image.pixel(origin[c] + alongY), kFill));
            // A quarter of the radius along the edge, the arc is still about 0.34 r away from it,
            // 4 pixels for r = 12, so the edge pixel there is empty.
            QVERIFY(isTransparent(image.pixel(origin[c] + QPoint(inward[c].x() * (r / 4), 0))));
        }
        // The middle is always filled.
        QVERIFY(isColor(image.pixel(size.width() / 2, size.height() / 2), kFill));
    }

    void solidBorderStaysInside()
    {
        auto *rect = new CustomRectangle;
        rect->setColor(kFill);
        rect->setBorderColor(kBorder);
        rect->setBorderWidth(3);
        const QImage image = render(rect, QSize(100, 60));
        delete rect;
        QVERIFY(!image.isNull());
        // A 3-pixel stroke centred 1.5 pixels in covers pixels 0 to 2 of every edge.
        for (int d = 0; d < 3; ++d) {
            QVERIFY2(isColor(image.pixel(50, d), kBorder), qPrintable(describe(image.pixel(50, d))));
            QVERIFY(isColor(image.pixel(50, 59 - d), kBorder));
            QVERIFY(isColor(image.pixel(d, 30), kBorder));
            QVERIFY(isColor(image.pixel(99 - d, 30), kBorder));
        }
        // Pixel 4 and not 3, which leaves a pixel of margin at the inner side of the stroke; 95
        // below is the same distance from the right edge, 99 - 4.
        QVERIFY(isColor(image.pixel(50, 4), kFill));
        QVERIFY(isColor(image.pixel(95, 30), kFill));
        // A bevel join only cuts off the outermost corner pixel.
        QVERIFY(isColor(image.pixel(1, 1), kBorder));
        QVERIFY(isColor(image.pixel(98, 58), kBorder));
    }

    void noBorderWhenInvalid_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<QColor>("color");
        // The two rows fail for different reasons: 0.49 rounds to 0 although the colour is opaque,
        // and 4.0 is wide enough but its colour has no alpha.
        QTest::newRow("too thin") << 0.49 << kBorder;
        QTest::newRow("transparent") << 4.0 << QColor(0, 0, 0, 0);
    }

    // An undrawn border also does not inset the fill.
    void noBorderWhenInvalid()
    {
        QFETCH(double, width);
        QFETCH(QColor, color);
        auto *rect = new CustomRectangle;
        rect->setColor(kFill);
        rect->setBorderColor(color);
        rect->setBorderWidth(width);
        const QImage image = render(rect, QSize(80, 40));
        delete rect;
        QVERIFY(!image.isNull());
        // If the fill were inset for the undrawn border of width 4, these edge pixels would be
        // left empty.
        QVERIFY(isColor(image.pixel(40, 0), kFill));
        QVERIFY(isColor(image.pixel(0, 20), kFill));
        QVERIFY(isColor(image.pixel(0, 0), kFill));
    }

    void roundedBorderFollowsTheCorner()
    {
        auto *rect = new CustomRectangle;
        rect->setColor(kFill);
        rect->setBorderColor(kBorder);
        rect->setBorderWidth(2);
        rect->setRadius({20, 20, 20, 20});
        const QImage image = render(rect, QSize(100, 100));
        delete rect;
        QVERIFY(!image.isNull());
        QVERIFY(isTransparent(image.pixel(2, 2)));
        // On the diagonal the stroke crosses at about 0.29 r from the inset corner.
        bool borderOnDiagonal = false;
        // The 2-pixel stroke is centred 1 pixel in, so it crosses at about 1 + 0.29 * 20 = 6.9.
        // One matching pixel from 3 to 9 is enough, with looser limits because a thin curved
        // stroke may cover no pixel on the diagonal fully.
        for (int d = 3; d < 10; ++d)
            borderOnDiagonal = borderOnDiagonal || isColor(image.pixel(d, d), kBorder, 30, 200);
        QVERIFY(borderOnDiagonal);
        QVERIFY(isColor(image.pixel(15, 15), kFill));
    }

    void borderStyles_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<QList<qreal>>("pattern");
        QTest::addColumn<bool>("gaps");
        QTest::addColumn<int>("longestDash"); // in pixels, 0 when not checked
        QTest::newRow("solid") << int(Qt::SolidLine) << QList<qreal>{} << false << 0;
        QTest::newRow("solid ignores a pattern") << int(Qt::SolidLine) << QList<qreal>{6, 4} << false << 0;
        // A dash of 6 pen widths is 12 pixels at width 2, and the caps add 1 at each end, which
        // makes 14. In the same way 10 gives 20 + 2 = 22.
        QTest::newRow("dashed with a pattern") << int(Qt::DashLine) << QList<qreal>{6, 4} << true << 14;
        QTest::newRow("custom dashes") << int(Qt::CustomDashLine) << QList<qreal>{6, 4} << true << 14;
        QTest::newRow("longer dashes") << int(Qt::DashLine) << QList<qreal>{10, 4} << true << 22;
        // Without a pattern the dash length is not fixed here, so only the presence of gaps is
        // checked.
        QTest::newRow("dashed without a pattern") << int(Qt::DashLine) << QList<qreal>{} << true << 0;
        QTest::newRow("dotted") << int(Qt::DotLine) << QList<qreal>{} << true << 0;
    }

    // Scans the top edge for runs of border colour broken by the fill.
    void borderStyles()
    {
        QFETCH(int, style);
        QFETCH(QList<qreal>, pattern);
        QFETCH(bool, gaps);
        QFETCH(int, longestDash);
        auto *rect = new CustomRectangle;
        rect->setColor(kFill);
        rect->setBorderColor(kBorder);
        rect->setBorderWidth(2);
        rect->setBorderStyle(Qt::PenStyle(style));
        rect->setDashPattern(pattern);
        const QImage image = render(rect, QSize(200, 60));
        delete rect;
        QVERIFY(!image.isNull());

        int gapPixels = 0;
        int run = 0;
        int longest = 0;
        // The scan keeps 10 pixels away from both ends, where the side borders would lengthen a
        // run. Row 1 is the inner of the two rows that the 2-pixel border covers.
        for (int x = 10; x < 190; ++x) {
            const QRgb pixel = image.pixel(x, 1);
            if (isColor(pixel, kBorder, 40)) {
                longest = qMax(longest, ++run);
            } else {
                // Any pixel that is not border colour ends the run, but only a clear fill pixel
                // counts as a gap. A blended pixel at the end of a dash does neither, which is one
                // reason the length check below allows 2 pixels either way.
                run = 0;
                if (isColor(pixel, kFill, 40))
                    ++gapPixels;
            }
        }
        // This works both ways: dashed and dotted rows need at least one fill pixel, and solid
        // rows must have none.
        QCOMPARE(gapPixels > 0, gaps);
        if (longestDash > 0) {
            // Dash lengths are in pen widths; square caps add half a width at each end.
            QVERIFY2(qAbs(longest - longestDash) <= 2, qPrintable(QString::number(longest)));
        }
    }

    void unusablePatternDrawsStandardDashes_data()
    {
        QTest::addColumn<QList<qreal>>("pattern");
        const qreal nan = std::numeric_limits<qreal>::quiet_NaN();
        const qreal inf = std::numeric_limits<qreal>::infinity();
        // NaN compares false with every number and infinity is not negative, so a check for
        // negative pieces alone would let the first three rows through. The zeros add up to a
        // period of 0, with which stepping along the line would never advance.
        QTest::newRow("a piece that is no number") << QList<qreal>{4, nan};
        QTest::newRow("no number at all") << QList<qreal>{nan};
        QTest::newRow("an endless piece") << QList<qreal>{inf, 2};
        QTest::newRow("nothing but zeros") << QList<qreal>{0, 0};
        QTest::newRow("a negative piece") << QList<qreal>{-3, 2};
    }

    // Such patterns come straight from typed text; drawing them must finish, with the
    // standard dashes.
    void unusablePatternDrawsStandardDashes()
    {
        QFETCH(QList<qreal>, pattern);
        QImage images[2];
        for (int i = 0; i < 2; ++i) {
            auto *rect = new CustomRectangle;
            rect->setColor(kFill);
            rect->setBorderColor(kBorder);
            rect->setBorderWidth(2);
            rect->setBorderStyle(Qt::DashLine);
            // The first picture leaves the pattern unset and so serves as the reference;
            // everything else must be set alike, because the two are compared pixel by pixel.
            if (i == 1)
                rect->setDashPattern(pattern);
            images[i] = render(rect, QSize(100, 40));
            delete rect;
            QVERIFY(!images[i].isNull());
        }
        QCOMPARE(images[1], images[0]);
    }

    // A dash pattern only matters for the dashed styles: a dotted border ignores it.
    void dottedIgnoresThePattern()
    {
        QImage images[2];
        for (int i = 0; i < 2; ++i) {
            auto *rect = new CustomRectangle;
            rect->setColor(kFill);
            rect->setBorderColor(kBorder);
            rect->setBorderWidth(2);
            rect->setBorderStyle(Qt::DotLine);
            // This pattern would give long dashes with short gaps, so the pictures would differ if
            // the dotted style made use of it.
            if (i == 1)
                rect->setDashPattern({10, 2});
            images[i] = render(rect, QSize(100, 40));
            delete rect;
            QVERIFY(!images[i].isNull());
        }
        QCOMPARE(images[1], images[0]);
    }

    void repaintsOnChange()
    {
        auto *rect = new CustomRectangle;
        rect->setColor(kFill);
        const QImage before = render(rect, QSize(40, 40));
        rect->setColor(kBorder);
        // The size is the same as before, so the resize in render() changes nothing and cannot be
        // what brings the new colour into the picture.
        const QImage after = render(rect, QSize(40, 40));
        delete rect;
        QVERIFY(isColor(before.pixel(20, 20), kFill));
        QVERIFY(isColor(after.pixel(20, 20), kBorder));
    }

    // The item as the views declare it: lists, a pen style from the Qt namespace.
    void declaredInQml()
    {
        QQmlEngine engine;
        // Lets the engine look in the program's resources for the Kelmor module that the text
        // below imports.
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Kelmor\n"
                          "CustomRectangle { width: 50; height: 30; color: \"#336699\";"
                          " radius: [0, 24, 12, 24]; borderWidth: 3; borderColor: \"red\";"
                          " borderStyle: Qt.DashLine; dashPattern: [6, 4] }",
                          QUrl());
        // create() hands the object to the caller and gives null on an error, whose text the next
        // check prints. As the last one declared, the pointer deletes the object before the
        // component and the engine go.
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        // Null if the name in the QML text led to a type other than the C++ class tested here.
        auto *rect = qobject_cast<CustomRectangle *>(object.get());
        QVERIFY(rect);
        QCOMPARE(rect->radius(), QList<int>({0, 24, 12, 24}));
        QCOMPARE(rect->dashPattern(), QList<qreal>({6, 4}));
        QCOMPARE(rect->borderStyle(), Qt::DashLine);
        QCOMPARE(rect->borderColor(), QColor(Qt::red));
        QCOMPARE(rect->color(), QColor("#336699"));
        QVERIFY(rect->borderValid());
    }
};

// Creates an application with GUI support, which rendering items requires.
QTEST_MAIN(TestCustomRectangle)

#include "tst_customrectangle.moc"
