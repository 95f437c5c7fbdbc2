/*
 * Builds demo goods from two constant tables and draws their pictures in memory, with no files and
 * no random values, so the same arguments give the same goods and the same drawing steps. Goods
 * come from crossing each variant with each base entry, and numbered copies follow if more are
 * asked for. Each product carries an imageSeed, its row in the base table, which suits
 * productImagePng as an argument. Both picture functions paint on a QImage and pass it to one
 * shared PNG encoder.
 */
#include "SeedData.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QStringList>

namespace SeedData {

namespace {

// The price is for one of the given unit, so the two must be changed together. Syllables stay
// plain ASCII because they are read as Latin-1, while name and unit are read as UTF-8.
struct Base {
    const char *name;
    const char *syllables; // pinyin syllables separated by spaces
    const char *unit;
    double price;
};

// Fruit, vegetables, meat and fish, grain and nuts.
const Base kBase[] = {
    {"苹果", "ping guo", "公斤", 9.8},     {"香蕉", "xiang jiao", "公斤", 6.5},
    {"橙子", "cheng zi", "公斤", 8.6},     {"雪梨", "xue li", "公斤", 7.2},
    {"葡萄", "pu tao", "公斤", 16.0},      {"西瓜", "xi gua", "公斤", 3.8},
    {"草莓", "cao mei", "斤", 25.0},       {"桃子", "tao zi", "公斤", 12.0},
    {"芒果", "mang guo", "公斤", 14.5},    {"菠萝", "bo luo", "公斤", 8.0},
    {"猕猴桃", "mi hou tao", "公斤", 15.0}, {"柠檬", "ning meng", "公斤", 11.0},
    {"樱桃", "ying tao", "斤", 45.0},      {"荔枝", "li zhi", "斤", 19.9},
    {"龙眼", "long yan", "斤", 13.5},      {"柚子", "you zi", "公斤", 6.0},
    {"哈密瓜", "ha mi gua", "公斤", 7.5},  {"火龙果", "huo long guo", "公斤", 10.8},
    {"白菜", "bai cai", "公斤", 2.4},      {"土豆", "tu dou", "公斤", 3.2},
    {"西红柿", "xi hong shi", "公斤", 5.6}, {"黄瓜", "huang gua", "公斤", 4.8},
    {"茄子", "qie zi", "公斤", 5.2},       {"胡萝卜", "hu luo bo", "公斤", 3.6},
    {"洋葱", "yang cong", "公斤", 3.0},    {"青椒", "qing jiao", "公斤", 6.4},
    {"菠菜", "bo cai", "斤", 4.5},         {"芹菜", "qin cai", "斤", 3.8},
    {"南瓜", "nan gua", "公斤", 2.8},      {"冬瓜", "dong gua", "公斤", 2.2},
    {"大蒜", "da suan", "公斤", 9.0},      {"生姜", "sheng jiang", "公斤", 12.0},
    {"韭菜", "jiu cai", "斤", 4.2},        {"豆角", "dou jiao", "公斤", 8.8},
    {"莲藕", "lian ou", "公斤", 9.6},      {"山药", "shan yao", "公斤", 11.5},
    {"牛肉", "niu rou", "公斤", 78.0},     {"猪肉", "zhu rou", "公斤", 28.0},
    {"羊肉", "yang rou", "公斤", 72.0},    {"鸡胸肉", "ji xiong rou", "公斤", 22.0},
    {"排骨", "pai gu", "公斤", 46.0},      {"鸡蛋", "ji dan", "公斤", 11.6},
    {"草鱼", "cao yu", "公斤", 18.0},      {"虾仁", "xia ren", "斤", 39.0},
    {"大米", "da mi", "公斤", 5.8},        {"面粉", "mian fen", "公斤", 4.6},
    {"绿豆", "lv dou", "公斤", 12.4},      {"花生", "hua sheng", "公斤", 14.0},
    {"核桃", "he tao", "公斤", 32.0},      {"红枣", "hong zao", "公斤", 26.0},
    {"黄豆", "huang dou", "公斤", 9.4},    {"小米", "xiao mi", "公斤", 10.2},
};

// The prefix goes before the base name and its syllables before the base syllables; factor
// multiplies the base price.
struct Variant {
    const char *prefix;
    const char *syllables;
    double factor;
};

const Variant kVariants[] = {
    {"", "", 1.0},
    {"精品", "jing pin", 1.5},
    {"有机", "you ji", 2.0},
};

QString joined(const QStringList &syllables) { return syllables.join(QString()); }

// Needs the syllables still separate: "xi hong shi" gives "xhs", which could not be recovered from
// the joined "xihongshi".
QString initialsOf(const QStringList &syllables)
{
    QString out;
    for (const QString &s : syllables)
        out += s.left(1);
    return out;
}

QByteArray toPng(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace

// 52 base entries times 3 variants gives 156; the count follows the tables when rows are added.
int baseProductCount()
{
    return int(std::size(kBase) * std::size(kVariants));
}

// A count below the table size, including a negative one, still returns the full 156 goods; it
// never shortens the list.
QList<Product> products(int count)
{
    QList<Product> out;
    int n = 0;
    // Variants form the outer loop, so all plain goods come first. A row added to kBase therefore
    // shifts the codes and barcodes of every later variant. Item 53 is 精品苹果: initials "jppg",
    // price 9.8 * 1.5 = 14.7, code P0053.
    for (const Variant &v : kVariants) {
        for (const Base &b : kBase) {
            ++n;
            QStringList syllables = QString::fromLatin1(v.syllables).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            syllables += QString::fromLatin1(b.syllables).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            Product p;
            p.name = QString::fromUtf8(v.prefix) + QString::fromUtf8(b.name);
            p.pinyin = joined(syllables);
            p.initials = initialsOf(syllables);
            p.unitType = QString::fromUtf8(b.unit);
            // Rounds to whole hundredths, so the factor leaves no longer fraction in the price.
            p.unitPrice = qRound(b.price * v.factor * 100) / 100.0;
            // Four digits is a minimum width: number 10000 becomes P10000.
            p.code = QStringLiteral("P%1").arg(n, 4, 10, QLatin1Char('0'));
            p.barcode = QStringLiteral("69%1").arg(n, 11, 10, QLatin1Char('0'));
            // The loop must bind b by reference, since this subtracts its address from the table's
            // start.
            p.imageSeed = int(&b - kBase);
            p.imageOf = n - 1;
            out.append(p);
        }
    }
    // Taken before the loop because out grows inside it, and the modulus must stay at the table
    // size.
    const int base = int(out.size());
    for (int i = base; i < count; ++i) {
        Product p = out.at(i % base);
        ++n;
        // With 156 goods, i = 156 copies item 0 as 苹果2 with code P0157, and i = 312 makes 苹果3.
        // Pinyin and price stay those of the original.
        p.name += QString::number(i / base + 1);
        p.code = QStringLiteral("P%1").arg(n, 4, 10, QLatin1Char('0'));
        p.barcode = QStringLiteral("69%1").arg(n, 11, 10, QLatin1Char('0'));
        p.imageOf = i % base;
        out.append(p);
    }
    return out;
}

int stockedProductCount()
{
    return baseProductCount() - kUnstockedProductCount;
}

// Seeds should not be negative, as % keeps the sign and would give a hue out of range.
QByteArray productImagePng(int seed)
{
    const int size = 240;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // 47 shares no factor with 360, so seeds 0 to 51 all get different hues. Seed 10 gives hue 110
    // and saturation 100.
    const QColor base = QColor::fromHsv((seed * 47) % 360, 90 + (seed * 13) % 60, 235);
    image.fill(base.lighter(125));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);

    // Half a turn from the background hue, so the shape stands out.
    const QColor fruit = QColor::fromHsv((seed * 47 + 180) % 360, 170, 210);
    QRadialGradient gradient(QPointF(size * 0.42, size * 0.40), size * 0.45);
    gradient.setColorAt(0, fruit.lighter(140));
    gradient.setColorAt(1, fruit.darker(115));
    p.setBrush(gradient);
    switch (seed % 3) {
    case 0:
        p.drawEllipse(QRectF(size * 0.18, size * 0.2, size * 0.64, size * 0.62));
        break;
    case 1:
        p.drawRoundedRect(QRectF(size * 0.2, size * 0.25, size * 0.6, size * 0.5), 30, 30);
        break;
    default:
        p.drawEllipse(QRectF(size * 0.28, size * 0.14, size * 0.44, size * 0.72));
        break;
    }
    // A leaf, so the pictures read as goods rather than plain tiles.
    p.setBrush(QColor::fromHsv(110, 160, 170));
    QPainterPath leaf;
    // Both curves together return to the starting point, which closes the outline.
    leaf.moveTo(size * 0.5, size * 0.22);
    leaf.cubicTo(size * 0.56, size * 0.06, size * 0.74, size * 0.06, size * 0.78, size * 0.12);
    leaf.cubicTo(size * 0.70, size * 0.22, size * 0.58, size * 0.26, size * 0.5, size * 0.22);
    p.drawPath(leaf);
    // Painting must finish before the image is encoded; the painter's destructor would run only
    // after toPng.
    p.end();
    return toPng(image);
}

QByteArray avatarImagePng()
{
    const int size = 128;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(59, 130, 246));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 230));
    p.drawEllipse(QRectF(size * 0.34, size * 0.18, size * 0.32, size * 0.32));
    // Reaches about y = 148 on a 128-pixel image, so the bottom edge crops the ellipse into
    // shoulders.
    p.drawEllipse(QRectF(size * 0.18, size * 0.56, size * 0.64, size * 0.6));
    p.end();
    return toPng(image);
}

} // namespace SeedData
