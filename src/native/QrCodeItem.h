#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Shows its text as a QR code symbol stretched over the whole item, with no quiet zone.
// The symbol is encoded afresh on every repaint.
class QrCodeItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(QColor bgColor READ bgColor WRITE setBgColor NOTIFY bgColorChanged)
    // Side length; setting it sets both width and height.
    Q_PROPERTY(int size READ size WRITE setSize NOTIFY sizeChanged)

public:
    // Longer texts are not drawn at all.
    static constexpr int MaxTextLength = 1024;

    explicit QrCodeItem(QQuickItem *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    QColor bgColor() const { return m_bgColor; }
    void setBgColor(const QColor &color);
    int size() const { return m_size; }
    void setSize(int size);

    void paint(QPainter *painter) override;

signals:
    void textChanged();
    void colorChanged();
    void bgColorChanged();
    void sizeChanged();

private:
    QString m_text;
    QColor m_color = QColor(0, 0, 0);
    QColor m_bgColor = QColor(255, 255, 255);
    int m_size = 100;
};
