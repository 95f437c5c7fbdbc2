#pragma once

#include <QByteArray>

class QCoreApplication;
class QQmlApplicationEngine;

namespace Kelmor {

// The document that start-up loads: the component Main of the module Kelmor.
inline constexpr char kRootDocument[] = "import Kelmor\nMain {}\n";

// Organisation name, organisation domain and application name, in this order.
void setApplicationIdentity();

// A root view that cannot be created ends the event loop with -1 once it runs.
void exitOnCreationFailure(QQmlApplicationEngine &engine, QCoreApplication &app);

// Loads the root document from the module in the compiled-in resources.
void loadRoot(QQmlApplicationEngine &engine, const QByteArray &document = kRootDocument);

} // namespace Kelmor
