#include "CustomRectangle.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <cmath>

CustomRectangle::CustomRectangle(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setColor(Qt::white);
    setRadius({0, 0, 0, 0});
    setBorderWidth(0);
    setBorderColor(Qt::black);
    setBorderStyle(Qt::SolidLine);
    setDashPattern({});

    const auto repaint = [this] { update(); };
    connect(this, &CustomRectangle::colorChanged, this, repaint);
    connect(this, &CustomRectangle::radiusChanged, this, repaint);
    connect(this, &CustomRectangle::borderWidthChanged, this, repaint);
    connect(this, &CustomRectangle::borderColorChanged, this, repaint);
    connect(this, &CustomRectangle::borderStyleChanged, this, repaint);
    connect(this, &CustomRectangle::dashPatternChanged, this, repaint);
}

void CustomRectangle::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    emit colorChanged();
}

void CustomRectangle::setRadius(const QList<int> &radius)
{
    if (m_radius == radius)
        return;
    m_radius = radius;
    emit radiusChanged();
}

void CustomRectangle::setBorderWidth(double width)
{
    // NaN never compares equal, so writing one always counts as a change.
    if (m_borderWidth == width)
        return;
    m_borderWidth = width;
    emit borderWidthChanged();
}

void CustomRectangle::setBorderColor(const QColor &color)
{
    if (m_borderColor == color)
        return;
    m_borderColor = color;
    emit borderColorChanged();
}

void CustomRectangle::setBorderStyle(Qt::PenStyle style)
{
    if (m_borderStyle == style)
        return;
    m_borderStyle = style;
    emit borderStyleChanged();
}

void CustomRectangle::setDashPattern(const QList<qreal> &pattern)
{
    if (m_dashPattern == pattern)
        return;
    m_dashPattern = pattern;
    emit dashPatternChanged();
}

bool CustomRectangle::borderValid() const
{
    // std::round rounds halves away from zero like qRound, without its overflow on huge values;
    // NaN fails the comparison.
    return std::round(m_borderWidth) >= 1.0 && m_borderColor.isValid() && m_borderColor.alpha() > 0;
}

namespace {
// The stroker never finishes a pattern with a piece that is not a finite length, or one that
// adds up to nothing: such a pattern leaves the style's standard dashes.
bool usableDashPattern(const QList<qreal> &pattern)
{
    if (pattern.isEmpty())
        return false;
    qreal total = 0;
    for (const qreal length : pattern) {
        if (!std::isfinite(length) || length < 0)
            return false;
        total += length;
    }
    return total > 0;
}
} // namespace

void CustomRectangle::paint(QPainter *painter)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    QRectF rect(0, 0, width(), height());
    const bool withBorder = borderValid();
    if (withBorder) {
        // The stroke is centred on the outline: inset by half of it so it stays inside the item.
        const qreal half = m_borderWidth / 2.0;
        rect.adjust(half, half, -half, -half);
    }

    QList<int> r = m_radius;
    while (r.size() < 4)
        r.append(0);
    const qreal r0 = r.at(0), r1 = r.at(1), r2 = r.at(2), r3 = r.at(3);
    const qreal L = rect.left(), T = rect.top(), R = rect.right(), B = rect.bottom();

    // Counter-clockwise from the right edge; an empty corner box adds no arc.
    QPainterPath path;
    path.moveTo(R, B - r2);
    path.lineTo(R, T + r1);
    path.arcTo(QRectF(R - 2 * r1, T, 2 * r1, 2 * r1), 0, 90);
    path.lineTo(L + r0, T);
    path.arcTo(QRectF(L, T, 2 * r0, 2 * r0), 90, 90);
    path.lineTo(L, B - r3);
    path.arcTo(QRectF(L, B - 2 * r3, 2 * r3, 2 * r3), 180, 90);
    path.lineTo(R - r2, B);
    path.arcTo(QRectF(R - 2 * r2, B - 2 * r2, 2 * r2, 2 * r2), 270, 90);

    painter->fillPath(path, QBrush(m_color));

    if (withBorder) {
        QPen pen(QBrush(m_borderColor), m_borderWidth, m_borderStyle, Qt::SquareCap, Qt::BevelJoin);
        if ((m_borderStyle == Qt::DashLine || m_borderStyle == Qt::CustomDashLine) && usableDashPattern(m_dashPattern))
            pen.setDashPattern(m_dashPattern);
        painter->strokePath(path, pen);
    }

    painter->restore();
}
