/*
 * Runs the protocol script in a bare QJSEngine and checks the shape of what its parsers return.
 * The script is read from the program's resources, stripped of the one line a plain engine can't
 * parse, and evaluated so that its functions can be looked up by name on the returned object.
 * Results of those functions then go through isWellFormedResult, which needs no engine or earlier
 * load and stops at the first rule broken.
 */
#include "WeighProtocolScript.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>

namespace WeighProtocolScript {

// Failure has two forms: undefined when the resource can't be opened, an error value when
// evaluation fails. Callers have to test for both.
QJSValue load(QJSEngine &engine, QString *error)
{
    const QString path = QStringLiteral(":/qt/qml/Kelmor/src/protocol/WeighProtocol.js");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1").arg(path);
        return QJSValue(QJSValue::UndefinedValue);
    }
    QString source = QString::fromUtf8(file.readAll());
    // ".pragma library" is a directive of the QML engine, not script syntax; keep the line count.
    source.replace(QRegularExpression(QStringLiteral("^\\.pragma[^\\n]*"), QRegularExpression::MultilineOption),
                   QString());
    // Top-level declarations become properties of this engine's global object.
    const QJSValue result = engine.evaluate(source, path);
    if (result.isError()) {
        if (error)
            *error = result.toString();
        return result;
    }
    return engine.globalObject();
}

namespace {
bool fail(QString *why, const QString &text)
{
    if (why)
        *why = text;
    return false;
}
}

bool isWellFormedResult(const QJSValue &result, QString *why)
{
    if (result.isNull())
        return true;
    // Arrays and functions also count as objects in QJSValue, so they are ruled out by name.
    if (!result.isObject() || result.isArray() || result.isCallable())
        return fail(why, QStringLiteral("not a record: %1").arg(result.toString()));
    const QString kind = result.property(QStringLiteral("kind")).toString();
    // "ok" has an empty list, so a known kind is told from an unknown one by contains(), not by an
    // empty value().
    static const QHash<QString, QStringList> textFields = {
        {QStringLiteral("ok"), {}},
        {QStringLiteral("version"), {QStringLiteral("version")}},
        {QStringLiteral("sn"), {QStringLiteral("sn")}},
        {QStringLiteral("echo"), {QStringLiteral("key"), QStringLiteral("value")}},
        {QStringLiteral("text"), {QStringLiteral("text")}},
        {QStringLiteral("weight"), {QStringLiteral("status")}},
    };
    if (!textFields.contains(kind))
        return fail(why, QStringLiteral("unknown kind '%1'").arg(kind));
    QStringList fields = textFields.value(kind);
    fields << QStringLiteral("raw");
    for (const QString &field : fields) {
        // A missing property reads as undefined and fails here like one of the wrong type.
        const QJSValue v = result.property(field);
        if (!v.isString())
            return fail(why, QStringLiteral("%1.%2 is not a text").arg(kind, field));
    }
    if (result.property(QStringLiteral("raw")).toString().isEmpty())
        return fail(why, QStringLiteral("%1 with an empty raw text").arg(kind));
    if (kind == QLatin1String("weight")) {
        const QJSValue w = result.property(QStringLiteral("weight"));
        // NaN and infinity pass isNumber(), hence the second test.
        if (!w.isNumber() || !qIsFinite(w.toNumber()))
            return fail(why, QStringLiteral("weight is not a finite number"));
        if (!result.property(QStringLiteral("stable")).isBool() || !result.property(QStringLiteral("overload")).isBool())
            return fail(why, QStringLiteral("weight flags are not booleans"));
        static const QRegularExpression status(QStringLiteral("^[A-Z]{2}$"));
        if (!status.match(result.property(QStringLiteral("status")).toString()).hasMatch())
            return fail(why, QStringLiteral("status is not two upper-case letters"));
    }
    return true;
}

} // namespace WeighProtocolScript
