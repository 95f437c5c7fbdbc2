// Starts the program exactly as main does, then reports the window, the page stack and
// where each document was loaded from as one JSON line, and closes the window.
// With --broken the root document cannot be created.
#include "Startup.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <cstring>

static QString evaluate(QObject *scope, const QString &expression)
{
    QQmlExpression e(qmlContext(scope), scope, expression);
    return e.evaluate().toString();
}

int main(int argc, char **argv)
{
    const bool broken = argc > 1 && std::strcmp(argv[1], "--broken") == 0;
    // --back: go to the home page, back twice; the second back on the last page ends the program.
    const bool back = argc > 1 && std::strcmp(argv[1], "--back") == 0;
    auto *app = new QGuiApplication(argc, argv);
    Kelmor::setApplicationIdentity();
    auto *engine = new QQmlApplicationEngine();
    Kelmor::exitOnCreationFailure(*engine, *app);
    Kelmor::loadRoot(*engine, broken ? QByteArray("import Kelmor\nMain { noSuchProperty: 1 }\n")
                                     : QByteArray(Kelmor::kRootDocument));

    auto report = [engine, back] {
        QJsonObject report;
        report["organizationName"] = QCoreApplication::organizationName();
        report["applicationName"] = QCoreApplication::applicationName();
        report["applicationVersion"] = QCoreApplication::applicationVersion();
        const auto roots = engine->rootObjects();
        report["rootCount"] = int(roots.size());
        auto *window = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.first());
        if (window) {
            report["width"] = window->width();
            report["height"] = window->height();
            report["title"] = window->title();
            report["visible"] = window->isVisible();
            // The stack is declared in Main, so its context is that document's.
            auto *stack = window->findChild<QObject *>(QStringLiteral("stack"));
            report["mainUrl"] = stack ? qmlContext(stack)->baseUrl().toString() : QString();
            report["depth"] = stack ? stack->property("depth").toInt() : -1;
            auto *page = stack ? stack->property("currentItem").value<QObject *>() : nullptr;
            if (page) {
                report["pageRoute"] = page->property("_route").toString();
                report["pageArgument"] = evaluate(page, QStringLiteral("JSON.stringify(argument)"));
                report["pageUrl"] = qmlContext(page)->baseUrl().toString();
            }
            report["routes"] = evaluate(window, QStringLiteral("JSON.stringify(Object.keys(Router.routes))"));
            auto *overlay = window->findChild<QQuickItem *>(QStringLiteral("debugOverlayLoader"));
            report["overlayZ"] = overlay ? overlay->z() : -1;
            // Ids and script imports of Main are known in the context of the objects it declares.
            if (stack) {
                report["overlayPublished"] = evaluate(stack, QStringLiteral(
                        "String(Router.debugWindow !== null && Router.debugWindow === debugOverlayLoader.item)"));
                report["overlayVisible"] = evaluate(stack, QStringLiteral("String(Router.debugWindow.visible)"));
                report["apiContext"] = evaluate(stack, QStringLiteral(
                        "(function (c) { return [c.tools === Tools, c.network === Network, c.router === Router].join() })"
                        "(Api.request.getContext())"));
            }
            if (back) {
                report["depthAfterHome"] = evaluate(stack, QStringLiteral("Router.navigate('/home'), stack.depth")).toInt();
                report["depthAfterBack"] = evaluate(stack, QStringLiteral("Router.back(), stack.depth")).toInt();
                evaluate(stack, QStringLiteral("Router.back()"));
            } else {
                window->close();
            }
        }
        std::printf("%s\n", QJsonDocument(report).toJson(QJsonDocument::Compact).constData());
        std::fflush(stdout);
        if (!window)
            QCoreApplication::exit(3);
    };

    // The overlay is built asynchronously, just after the first frame: report once it has
    // loaded (at the earliest after 300 ms; after ten seconds whatever the overlay's state).
    QElapsedTimer waited;
    waited.start();
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, app, [&poll, &waited, engine, report] {
        const auto roots = engine->rootObjects();
        QObject *loader = roots.isEmpty() ? nullptr
                                          : roots.first()->findChild<QObject *>(QStringLiteral("debugOverlayLoader"));
        const bool loaded = !loader || loader->property("item").value<QObject *>();
        if (waited.elapsed() < 300 || (!loaded && waited.elapsed() < 10000))
            return;
        poll.stop();
        report();
    });
    poll.start();

    const int result = app->exec();
    delete engine;
    delete app;
    return result;
}
