/*
 * Helpers for tests on QML trees: a depth-first lookup by object name, and a document that sets
 * the API context when it is created.
 */
#include "ItemSearch.h"

#include <QQuickItem>

namespace TestSupport {

QObject *findNamed(QObject *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    // An item's visual parent can differ from its QObject parent, so both child lists are walked;
    // an item in both is merely searched twice.
    if (auto *item = qobject_cast<QQuickItem *>(root)) {
        for (QQuickItem *child : item->childItems()) {
            if (QObject *found = findNamed(child, name))
                return found;
        }
    }
    for (QObject *child : root->children()) {
        if (QObject *found = findNamed(child, name))
            return found;
    }
    return nullptr;
}

QByteArray apiContextDocument()
{
    return QByteArrayLiteral(
        "import QtQml\n"
        "import Kelmor\n"
        "import \"qrc:/qt/qml/Kelmor/src/api/index.js\" as Api\n"
        "QtObject {\n"
        "    Component.onCompleted: Api.setContext({ \"tools\": Tools, \"network\": Network, \"router\": Router })\n"
        "}\n");
}

} // namespace TestSupport
