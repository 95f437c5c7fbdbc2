#include "QmlTestServer.h"
#include "Startup.h"

#include <QQmlEngine>
#include <QtQuickTest>

// Each test file gets its own engine; the module's documents come from the resources.
class Setup : public QObject
{
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        // Same names as the program, so settings land where the program keeps them.
        Kelmor::setApplicationIdentity();
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        // import KelmorTest: a loopback HTTP server for tests of views that call the backend.
        QmlTestServer::registerType();
    }
};

QUICK_TEST_MAIN_WITH_SETUP(kelmor_qml, Setup)

#include "main.moc"
