#pragma once

#include <QJSEngine>
#include <QJSValue>
#include <QString>

namespace WeighProtocolScript {

// Loads the transmitter protocol module, as compiled into the program, into a plain
// script engine and returns the object holding its functions (an error value on failure).
QJSValue load(QJSEngine &engine, QString *error = nullptr);

// True when a parser's result is null or a record of one of the known kinds with the
// fields of that kind, each of the right type; *why says what is wrong otherwise.
bool isWellFormedResult(const QJSValue &result, QString *why = nullptr);

} // namespace WeighProtocolScript
