// kelmor-diag-window NAME [--screenshot FILE] [--delay MS] [--quit-after MS]
//
// Opens the diagnostic window NAME of the module Kelmor as a top-level window. Before the
// window exists, the request layer gets the same context the root view hands it
// ({tools: Tools, network: Network, router: Router}), so a window runs as it would inside
// the program. The application identity is the program's, so settings land where the
// program keeps them.
#include "Startup.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTextStream>
#include <QTimer>

namespace {

// Loaded first and kept: the request layer is a library script, one instance per engine,
// so the context set here is the one every window document sees.
constexpr char kContextDocument[] =
    "import QtQml\n"
    "import Kelmor\n"
    "import \"qrc:/qt/qml/Kelmor/src/api/index.js\" as Api\n"
    "QtObject {\n"
    "    Component.onCompleted: Api.setContext({ \"tools\": Tools, \"network\": Network, \"router\": Router })\n"
    "}\n";

int fail(const QString &message)
{
    QTextStream(stderr) << "kelmor-diag-window: " << message << Qt::endl;
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    Kelmor::setApplicationIdentity();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Opens one diagnostic window of the Kelmor module."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("name"), QStringLiteral("Type name of the window, e.g. QrCodeItemTest."));
    QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                  QStringLiteral("Save a grab of the window to <file> (PNG) after --delay."),
                                  QStringLiteral("file"));
    QCommandLineOption delay(QStringLiteral("delay"), QStringLiteral("Wait before the grab, in ms (default 1500)."),
                             QStringLiteral("ms"), QStringLiteral("1500"));
    QCommandLineOption quitAfter(QStringLiteral("quit-after"),
                                 QStringLiteral("Quit after <ms> (after the grab when there is one)."),
                                 QStringLiteral("ms"));
    parser.addOptions({screenshot, delay, quitAfter});
    parser.process(app);

    if (parser.positionalArguments().size() != 1)
        return fail(QStringLiteral("give exactly one window name (see --help)"));
    const QString name = parser.positionalArguments().constFirst();
    // The name becomes a line of QML: only a type name is accepted.
    if (!QRegularExpression(QStringLiteral("^[A-Z][A-Za-z0-9_]*$")).match(name).hasMatch())
        return fail(QStringLiteral("not a type name: %1").arg(name));

    QQmlApplicationEngine engine;
    Kelmor::exitOnCreationFailure(engine, app);
    Kelmor::loadRoot(engine, kContextDocument);
    if (engine.rootObjects().isEmpty())
        return fail(QStringLiteral("the request layer's context could not be set"));

    engine.loadData(QStringLiteral("import Kelmor\n%1 {}\n").arg(name).toUtf8());
    if (engine.rootObjects().size() < 2)
        return fail(QStringLiteral("window %1 could not be created").arg(name));
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constLast());
    if (!window)
        return fail(QStringLiteral("%1 is not a window").arg(name));

    const int delayMs = parser.value(delay).toInt();
    const int quitMs = parser.isSet(quitAfter) ? parser.value(quitAfter).toInt() : -1;
    if (parser.isSet(screenshot)) {
        const QString file = parser.value(screenshot);
        QTimer::singleShot(delayMs, window, [window, file, quitMs] {
            if (!window->grabWindow().save(file))
                QTextStream(stderr) << "kelmor-diag-window: cannot save " << file << Qt::endl;
            else
                QTextStream(stdout) << "screenshot: " << file << Qt::endl;
            if (quitMs >= 0)
                QTimer::singleShot(quitMs, qApp, &QCoreApplication::quit);
        });
    } else if (quitMs >= 0) {
        QTimer::singleShot(quitMs, &app, &QCoreApplication::quit);
    }
    return app.exec();
}
