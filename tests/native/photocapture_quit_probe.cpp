// Shows the photo capture panel and quits the application with it up: at once, a given time
// after the panel is made, or a given time after its camera has started. The process must
// end by itself (the test gives it a time limit) and cleanly.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>
#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    const int delayMs = args.at(1).toInt();
    const bool fromCameraStart = args.at(2) == QLatin1String("start");

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.loadData("import QtQuick\nimport Kelmor\n"
                    "Window { width: 820; height: 340; visible: true\n"
                    "  PhotoCapture { objectName: \"panel\"; anchors.fill: parent } }\n");
    if (engine.rootObjects().isEmpty())
        return 3;
    QObject *panel = engine.rootObjects().first()->findChild<QObject *>(QStringLiteral("panel"));
    if (!panel)
        return 4;

    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (fromCameraStart && !panel->property("_cameraRunning").toBool()) {
            if (clock.elapsed() > 15000)
                app.exit(5);
            return;
        }
        poll.stop();
        QTimer::singleShot(delayMs, &app, &QCoreApplication::quit);
    });
    poll.start(1);
    const int code = app.exec();
    std::puts("quit");
    std::fflush(stdout);
    return code;
}
