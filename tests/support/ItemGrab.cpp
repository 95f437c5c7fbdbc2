#include "ItemGrab.h"

#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

namespace TestSupport {

ItemScene::ItemScene(const QSize &size)
    : m_window(std::make_unique<QQuickWindow>())
{
    m_window->resize(size);
}

ItemScene::~ItemScene() = default;

QQuickWindow *ItemScene::window() const
{
    return m_window.get();
}

void ItemScene::add(QQuickItem *item)
{
    item->setParentItem(m_window->contentItem());
    item->setParent(m_window->contentItem());
}

bool ItemScene::show()
{
    m_window->show();
    return QTest::qWaitForWindowExposed(m_window.get());
}

QImage grabItem(QQuickItem *item, int timeoutMs)
{
    const QSharedPointer<QQuickItemGrabResult> result = item->grabToImage();
    if (!result)
        return {};
    QSignalSpy ready(result.data(), &QQuickItemGrabResult::ready);
    if (result->image().isNull() && !ready.wait(timeoutMs))
        return {};
    return result->image().convertToFormat(QImage::Format_ARGB32);
}

} // namespace TestSupport
