/*
 * Renders one item to an image by lending it to a temporary window and grabbing it there.
 */
#include "ItemGrab.h"

#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

namespace TestSupport {

QImage renderItem(QQuickItem *item, int timeoutMs)
{
    QQuickWindow window;
    window.resize(qMax(200, int(item->width()) + 20), qMax(200, int(item->height()) + 20));
    item->setPosition(QPointF(10, 10));
    item->setParentItem(window.contentItem());
    // Declared after the window, so it runs first on every return path: the item is detached
    // before the window is destroyed.
    const auto release = qScopeGuard([item] { item->setParentItem(nullptr); });
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return {};

    const QSharedPointer<QQuickItemGrabResult> result = item->grabToImage();
    if (!result)
        return {};
    QSignalSpy ready(result.data(), &QQuickItemGrabResult::ready);
    if (result->image().isNull() && !ready.wait(timeoutMs))
        return {};
    return result->image().convertToFormat(QImage::Format_ARGB32);
}

} // namespace TestSupport
