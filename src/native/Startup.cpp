#include "Startup.h"

#include <QCoreApplication>
#include <QQmlApplicationEngine>

namespace Kelmor {

void setApplicationIdentity()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Kelmor"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("kelmor.local"));
    QCoreApplication::setApplicationName(QStringLiteral("Kelmor"));
}

void exitOnCreationFailure(QQmlApplicationEngine &engine, QCoreApplication &app)
{
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app,
        [] { QCoreApplication::exit(-1); }, Qt::QueuedConnection);
}

void loadRoot(QQmlApplicationEngine &engine, const QByteArray &document)
{
    // The module's documents are compiled into the resources; on Qt 6.4 their root is
    // not on the default import path.
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.loadData(document);
}

} // namespace Kelmor
