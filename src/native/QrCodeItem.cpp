#include "QrCodeItem.h"

#include <QImage>
#include <QPainter>

#include <qrencode.h>

QrCodeItem::QrCodeItem(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setWidth(100);
    setHeight(m_size);

    const auto repaint = [this] { update(); };
    connect(this, &QrCodeItem::textChanged, this, repaint);
    connect(this, &QrCodeItem::colorChanged, this, repaint);
    connect(this, &QrCodeItem::bgColorChanged, this, repaint);
    connect(this, &QrCodeItem::sizeChanged, this, [this] {
        setWidth(m_size);
        setHeight(m_size);
        update();
    });
}

void QrCodeItem::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    emit textChanged();
}

void QrCodeItem::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    emit colorChanged();
}

void QrCodeItem::setBgColor(const QColor &color)
{
    if (m_bgColor == color)
        return;
    m_bgColor = color;
    emit bgColorChanged();
}

void QrCodeItem::setSize(int size)
{
    if (m_size == size)
        return;
    m_size = size;
    emit sizeChanged();
}

void QrCodeItem::paint(QPainter *painter)
{
    if (m_text.isEmpty() || m_text.size() > MaxTextLength)
        return;

    painter->save();

    // Version 2 is the smallest symbol used; the library grows it as the data needs. No Kanji
    // mode: every non-alphanumeric character goes in as its UTF-8 bytes.
    const QByteArray utf8 = m_text.toUtf8();
    QRcode *code = QRcode_encodeString(utf8.constData(), 2, QR_ECLEVEL_Q, QR_MODE_8, 1);
    if (!code) {
        painter->restore();
        return;
    }

    const int w = static_cast<int>(width());
    const int h = static_cast<int>(height());
    const int n = code->width;
    if (w > 0 && h > 0 && n > 0) {
        // Modules keep fractional sizes, so the symbol always fills the item edge to edge.
        const qreal mw = qreal(w) / n;
        const qreal mh = qreal(h) / n;

        // Every pixel starts as the background, also a translucent one.
        QImage image(w, h, QImage::Format_ARGB32);
        image.fill(m_bgColor);
        QPainter imagePainter(&image);
        imagePainter.setPen(Qt::NoPen);
        imagePainter.setBrush(m_color);
        const unsigned char *module = code->data;
        for (int i = 0; i < n; ++i) {
            for (int k = 0; k < n; ++k, ++module) {
                if (*module & 1)
                    imagePainter.drawRect(QRectF(k * mw, i * mh, mw, mh));
            }
        }
        imagePainter.end();
        // Drawn as an image, not a pixmap: paint() may run on the render thread.
        painter->drawImage(QRectF(0, 0, w, h), image, QRectF(0, 0, w, h));
    }

    QRcode_free(code);
    painter->restore();
}
