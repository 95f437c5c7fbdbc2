#pragma once

#include <QByteArray>
#include <QString>

class QObject;

namespace TestSupport {

// The first object named `name` in the tree under root (root included), searching visual
// children before plain QObject children; nullptr when there is none.
QObject *findNamed(QObject *root, const QString &name);

// A document that hands the request layer its context as the main window does; load it into an
// engine before a window that calls the backend.
QByteArray apiContextDocument();

} // namespace TestSupport
