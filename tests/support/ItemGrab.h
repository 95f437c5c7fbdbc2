#pragma once

#include <QImage>

class QQuickItem;

namespace TestSupport {

// Shows the item at its current size in a window of its own on the test platform and returns
// what the scene graph renders for the item alone, on a transparent background, in
// QImage::Format_ARGB32 (a null image when that did not finish in time). The item leaves the
// window again afterwards and stays the caller's.
QImage renderItem(QQuickItem *item, int timeoutMs = 5000);

} // namespace TestSupport
