// Requests per second and median latency of Network and of a plain QNetworkAccessManager against
// the same loopback server in the same run, with 1 and 16 requests in flight.
#include "LoopbackHttpServer.h"
#include "Network.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

struct Figures
{
    double perSecond = 0;
    double medianMs = 0;
    int failures = 0;
};

// Keeps `inFlight` requests running until `total` have finished; start(done) begins one request
// and calls done(ok) on the GUI thread when it ends.
Figures measure(int total, int inFlight, const std::function<void(std::function<void(bool)>)> &start)
{
    std::vector<double> latencies;
    latencies.reserve(total);
    int started = 0;
    int finished = 0;
    int failures = 0;
    QEventLoop loop;
    QElapsedTimer wall;
    std::function<void()> launch = [&] {
        ++started;
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        start([&, clock](bool ok) {
            latencies.push_back(clock->nsecsElapsed() / 1e6);
            if (!ok)
                ++failures;
            if (++finished == total)
                loop.quit();
            else if (started < total)
                launch();
        });
    };
    wall.start();
    for (int i = 0; i < inFlight && started < total; ++i)
        launch();
    loop.exec();
    const double seconds = wall.nsecsElapsed() / 1e9;
    std::nth_element(latencies.begin(), latencies.begin() + latencies.size() / 2, latencies.end());
    return {total / seconds, latencies[latencies.size() / 2], failures};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Kelmor"));
    const int total = argc > 1 ? std::max(1, atoi(argv[1])) : 2000;

    // The server answers on a thread of its own, as a remote one would.
    QThread serverThread;
    serverThread.start();
    QObject serverContext;
    serverContext.moveToThread(&serverThread);
    LoopbackHttpServer *server = nullptr;
    QMetaObject::invokeMethod(&serverContext, [&] { server = new LoopbackHttpServer; }, Qt::BlockingQueuedConnection);
    const QString url = server->url(QStringLiteral("/empty"));

    Network *network = Network::create(nullptr, nullptr);
    auto viaNetwork = [&](std::function<void(bool)> done) {
        auto *callable = new NetworkCallable;
        QObject::connect(callable, &NetworkCallable::success, callable, [callable, done] {
            done(true);
            callable->deleteLater();
        });
        QObject::connect(callable, &NetworkCallable::error, callable, [callable, done] {
            done(false);
            callable->deleteLater();
        });
        network->get(url)->setRetry(1)->go(callable);
    };
    QNetworkAccessManager manager;
    auto viaManager = [&](std::function<void(bool)> done) {
        QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(url)));
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done] {
            done(reply->error() == QNetworkReply::NoError);
            reply->deleteLater();
        });
    };

    measure(100, 4, viaNetwork); // warm up both paths
    measure(100, 4, viaManager);
    std::printf("%d small GETs per run, loopback server on its own thread\n", total);
    std::printf("%-9s %-24s %12s %12s %9s\n", "in flight", "client", "requests/s", "median ms", "failures");
    for (const int inFlight : {1, 16}) {
        const Figures net = measure(total, inFlight, viaNetwork);
        const Figures plain = measure(total, inFlight, viaManager);
        std::printf("%-9d %-24s %12.0f %12.3f %9d\n", inFlight, "Network", net.perSecond, net.medianMs, net.failures);
        std::printf("%-9d %-24s %12.0f %12.3f %9d\n", inFlight, "QNetworkAccessManager", plain.perSecond, plain.medianMs, plain.failures);
        std::printf("%-9d %-24s %12.2f %12.2f\n", inFlight, "ratio Network/plain", net.perSecond / plain.perSecond,
                    net.medianMs / plain.medianMs);
    }
    std::fflush(stdout);

    network->shutdown();
    QMetaObject::invokeMethod(&serverContext, [&] { delete server; }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    return 0;
}
