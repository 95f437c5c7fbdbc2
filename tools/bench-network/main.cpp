// Requests per second and median latency of Network and of a plain QNetworkAccessManager against
// the same loopback server in the same run, with 1 and 16 requests in flight. Each figure is
// taken in four rounds whose order alternates (Network first, then the plain client first, ...),
// and the plain client gets one connection per request in flight, as Network opens one per
// request (one manager alone would hold at most six connections to the host).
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
#include <memory>
#include <vector>

namespace {

struct Figures
{
    double perSecond = 0;
    double medianMs = 0;
    int failures = 0;
};

struct Round
{
    std::vector<double> latencies;
    double seconds = 0;
    int failures = 0;
};

// Keeps `inFlight` requests running until `total` have finished; start(slot, done) begins one
// request for the given slot (0 .. inFlight-1) and calls done(ok) on the GUI thread when it ends.
Round measure(int total, int inFlight, const std::function<void(int, std::function<void(bool)>)> &start)
{
    Round round;
    round.latencies.reserve(total);
    int started = 0;
    int finished = 0;
    QEventLoop loop;
    QElapsedTimer wall;
    std::function<void(int)> launch = [&](int slot) {
        ++started;
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        start(slot, [&, clock, slot](bool ok) {
            round.latencies.push_back(clock->nsecsElapsed() / 1e6);
            if (!ok)
                ++round.failures;
            if (++finished == total)
                loop.quit();
            else if (started < total)
                launch(slot);
        });
    };
    wall.start();
    for (int i = 0; i < inFlight && started < total; ++i)
        launch(i);
    loop.exec();
    round.seconds = wall.nsecsElapsed() / 1e9;
    return round;
}

Figures combine(const std::vector<Round> &rounds)
{
    std::vector<double> all;
    double seconds = 0;
    int failures = 0;
    for (const Round &r : rounds) {
        all.insert(all.end(), r.latencies.begin(), r.latencies.end());
        seconds += r.seconds;
        failures += r.failures;
    }
    std::nth_element(all.begin(), all.begin() + all.size() / 2, all.end());
    return {all.size() / seconds, all[all.size() / 2], failures};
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
    auto viaNetwork = [&](int, std::function<void(bool)> done) {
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
    // One manager per slot: each keeps its one connection, so the plain client has as many
    // connections in flight as requests, like Network.
    std::vector<std::unique_ptr<QNetworkAccessManager>> managers;
    auto viaManager = [&](int slot, std::function<void(bool)> done) {
        QNetworkReply *reply = managers[size_t(slot)]->get(QNetworkRequest(QUrl(url)));
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done] {
            done(reply->error() == QNetworkReply::NoError);
            reply->deleteLater();
        });
    };
    auto useManagers = [&](int count) {
        managers.clear();
        for (int i = 0; i < count; ++i)
            managers.push_back(std::make_unique<QNetworkAccessManager>());
    };

    useManagers(4);
    measure(100, 4, viaNetwork); // warm up both paths
    measure(100, 4, viaManager);
    const int rounds = 4;
    std::printf("%d small GETs per client and figure, in %d rounds of alternating order; loopback server on its own thread\n",
                total, rounds);
    std::printf("%-9s %-24s %12s %12s %9s\n", "in flight", "client", "requests/s", "median ms", "failures");
    for (const int inFlight : {1, 16}) {
        useManagers(inFlight);
        std::vector<Round> net, plain;
        for (int r = 0; r < rounds; ++r) {
            const int n = total / rounds;
            if (r % 2 == 0) {
                net.push_back(measure(n, inFlight, viaNetwork));
                plain.push_back(measure(n, inFlight, viaManager));
            } else {
                plain.push_back(measure(n, inFlight, viaManager));
                net.push_back(measure(n, inFlight, viaNetwork));
            }
        }
        const Figures a = combine(net), b = combine(plain);
        std::printf("%-9d %-24s %12.0f %12.3f %9d\n", inFlight, "Network", a.perSecond, a.medianMs, a.failures);
        std::printf("%-9d %-24s %12.0f %12.3f %9d\n", inFlight, "QNetworkAccessManager", b.perSecond, b.medianMs, b.failures);
        std::printf("%-9d %-24s %12.2f %12.2f\n", inFlight, "ratio Network/plain", a.perSecond / b.perSecond,
                    a.medianMs / b.medianMs);
    }
    std::fflush(stdout);
    managers.clear();

    network->shutdown();
    QMetaObject::invokeMethod(&serverContext, [&] { delete server; }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    return 0;
}
