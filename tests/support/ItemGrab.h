#pragma once

#include <QImage>
#include <QSize>
#include <QtGlobal>

#include <memory>

class QQuickItem;
class QQuickWindow;

namespace TestSupport {

// A shown window on the test platform into which items are put to be rendered and grabbed.
class ItemScene
{
public:
    explicit ItemScene(const QSize &size = QSize(400, 400));
    ~ItemScene();

    QQuickWindow *window() const;
    // The scene takes the item: it becomes a child of the window's content item.
    void add(QQuickItem *item);
    // Shows the window and waits until it is exposed.
    bool show();

private:
    std::unique_ptr<QQuickWindow> m_window;
};

// What the scene graph renders for the item alone, on a transparent background, in
// QImage::Format_ARGB32; a null image when the grab did not finish in time.
QImage grabItem(QQuickItem *item, int timeoutMs = 5000);

} // namespace TestSupport
