#pragma once

#include <QColor>
#include <QList>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// A rectangle with its own radius per corner, one fill colour and an optional solid or
// dashed border drawn inside the item's bounds.
class CustomRectangle : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    // Top-left, top-right, bottom-right, bottom-left; missing entries count as 0.
    Q_PROPERTY(QList<int> radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(double borderWidth READ borderWidth WRITE setBorderWidth NOTIFY borderWidthChanged)
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor NOTIFY borderColorChanged)
    Q_PROPERTY(Qt::PenStyle borderStyle READ borderStyle WRITE setBorderStyle NOTIFY borderStyleChanged)
    // Dash and gap lengths in units of the border width, used by the dashed styles only.
    Q_PROPERTY(QList<qreal> dashPattern READ dashPattern WRITE setDashPattern NOTIFY dashPatternChanged)

public:
    explicit CustomRectangle(QQuickItem *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    QList<int> radius() const { return m_radius; }
    void setRadius(const QList<int> &radius);
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double width);
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor &color);
    Qt::PenStyle borderStyle() const { return m_borderStyle; }
    void setBorderStyle(Qt::PenStyle style);
    QList<qreal> dashPattern() const { return m_dashPattern; }
    void setDashPattern(const QList<qreal> &pattern);

    // True when paint() draws a border: a width that rounds to at least 1 and a visible colour.
    bool borderValid() const;

    void paint(QPainter *painter) override;

signals:
    void colorChanged();
    void radiusChanged();
    void borderWidthChanged();
    void borderColorChanged();
    void borderStyleChanged();
    void dashPatternChanged();

private:
    QColor m_color;
    QList<int> m_radius;
    double m_borderWidth = 0;
    QColor m_borderColor;
    Qt::PenStyle m_borderStyle = Qt::SolidLine;
    QList<qreal> m_dashPattern;
};
