#include "QmlMessageLog.h"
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
        // A real HTTP server on 127.0.0.1 for views that call the backend.
        static const int serverType = qmlRegisterType<QmlTestServer>("KelmorTest", 1, 0, "TestServer");
        Q_UNUSED(serverType)
        // What the views write to the console, debug lines included.
        static const int logType = qmlRegisterType<QmlMessageLog>("KelmorTest", 1, 0, "MessageLog");
        Q_UNUSED(logType)
    }
};

QUICK_TEST_MAIN_WITH_SETUP(kelmor_qml, Setup)

#include "main.moc"
