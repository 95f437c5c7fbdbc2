// Starts requests that never end on their own (no time-out, a server that does not answer)
// and quits the application while they run: the process must end at once and cleanly.
#include "Network.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Kelmor"));
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 2;
    Network *network = Network::create(nullptr, nullptr);
    // More requests than pool threads, so some are still queued at the quit.
    for (int i = 0; i < 40; ++i) {
        auto *callable = new NetworkCallable(&app);
        network->get(args.at(1 + i % 2))->setTimeout(i % 2 ? 0 : 60000)->setRetry(3)->go(callable);
    }
    network->get(args.at(1))->setTimeout(0)->toDownload(args.at(3), true)->go(new NetworkCallable(&app));
    QTimer::singleShot(500, &app, &QCoreApplication::quit);
    const int code = app.exec();
    std::puts("quit");
    return code;
}
