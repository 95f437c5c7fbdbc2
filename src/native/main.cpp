/*
 * Runs the program's event loop with the application created before the QML engine and deleted
 * after it, so QML objects never outlive the application.
 */
#include "Startup.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>

int qMain(int argc, char **argv)
{
    auto *app = new QGuiApplication(argc, argv);
    Kelmor::setApplicationIdentity();
    auto *engine = new QQmlApplicationEngine();
    Kelmor::exitOnCreationFailure(*engine, *app);
    Kelmor::loadRoot(*engine);
    const int result = app->exec();
    delete engine;
    delete app;
    return result;
}

int main(int argc, char **argv)
{
    return qMain(argc, argv);
}
