// kelmor-bench-stock [--records N] [--lines N] [--runs N] [--hidden]
//
// Starts the backend stand-in (kelmor-backend beside this program) on a new data file seeded
// with N stocked goods (default 3000), signs in and shows the stock card list and the stock
// lines in one 1280x720 window. Then, alternating, R times each (default 5):
//   cards  an empty 查找 on the card list, from the click to the first frame after the last
//          card was created and laid out (N / 60 pages, one GET after the other), against the
//          same GETs, one after the other, through a plain QNetworkAccessManager (each reply
//          read whole and parsed as JSON); beside them, the same GETs through the program's
//          request layer with no cards at all (its own worker and network access manager per
//          request), which bounds what the card list can reach;
//   batch  a stock-in of L weighed lines (default 30), from the start to the end of the
//          batch, against L sequential form POSTs of the same values through the plain client.
// Prints the medians, the ratios and the resident memory after the card load; exit code 0
// when the cards ratio is at most 1.5 and the batch ratio at most 1.3.
#include "Startup.h"
#include "BenchSupport.h"

#include <QCommandLineParser>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The Loader stays inactive until start() has handed the API its context, address and token, so
// neither list is created, or can send a request, before those are set; until then cards and lines
// read null. layerRun asks for a page only from the completion of the one before, so at most one
// of its requests is under way. It lowers layerBusy after the last page and also on a failed one,
// so a waiting caller is released in both cases.
const char kScene[] = R"QML(
import QtQuick
import Kelmor
import "qrc:/qt/qml/Kelmor/src/api/index.js" as Api

Window {
    width: 1280
    height: 720
    visible: false
    readonly property var cards: loader.item ? loader.item.cards : null
    readonly property var lines: loader.item ? loader.item.lines : null
    property bool layerBusy: false
    // The same pages through the program's request layer, with no cards: the floor that the
    // card list cannot go below.
    function layerRun(pages, pageSize) {
        layerBusy = true
        var page = 0
        function next() {
            if (page >= pages) {
                layerBusy = false
                return
            }
            Api.sku.getInventoryList(loader, page, pageSize, "", "").then(function () {
                page += 1
                next()
            }, function (e) {
                console.warn("layer run failed:", JSON.stringify(e))
                layerBusy = false
            })
        }
        next()
    }
    function start(baseUrl, token) {
        Api.setContext({ tools: Tools, network: Network, router: Router })
        Api.configure({ baseUrl: baseUrl, token: token })
        loader.active = true
    }
    Loader {
        id: loader
        anchors.fill: parent
        active: false
        sourceComponent: Item {
            property alias cards: cards
            property alias lines: lines
            InventoryDetailList { id: lines; x: 0; y: 0; width: 440; height: 720 }
            InventoryList { id: cards; x: 450; y: 0; width: 820; height: 720 }
        }
    }
}
)QML";

using BenchSupport::median;

using BenchSupport::residentKb;

// Runs the event loop until the object's property reads `value`.
bool waitForProperty(QObject *object, const char *name, const QVariant &value, int timeoutMs)
{
    // QQmlProperty reaches properties declared in QML and can connect to their notify signal by
    // name, so one helper serves the cards, the lines and the scene's root.
    QQmlProperty property(object, QString::fromLatin1(name));
    // A value that already holds returns here, because no further change signal may come to end
    // the loop below.
    if (property.read() == value)
        return true;
    QEventLoop loop;
    property.connectNotifySignal(&loop, SLOT(quit()));
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    // Each change signal ends one pass of the loop, and a change to some other value starts the
    // next. The check before the first pass also catches a change made since the read above.
    while (property.read() != value && clock.elapsed() < timeoutMs)
        loop.exec();
    // The value is read once more, so one reached right at the deadline still counts as success.
    return property.read() == value;
}

// Returns after the next swapped frame, or after 5 seconds if none comes. The update is requested
// because an unchanged scene need not be drawn again, and the signal is connected before the
// request so that the frame cannot slip past.
void waitForFrame(QQuickWindow *window)
{
    QEventLoop loop;
    QObject::connect(window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    window->requestUpdate();
    loop.exec();
}

// Sends one request and blocks in a local event loop until the reply has finished, so calls in a
// row never overlap. A verb other than GET goes out as a POST, and the body is ignored for a GET.
// Failures are not reported as such: the caller sees them in an empty or unparsable body, or in a
// status of 0 when no HTTP answer came.
QByteArray send(QNetworkAccessManager &nam, QNetworkRequest request, const QByteArray &verb, const QByteArray &body,
                int *status = nullptr)
{
    QNetworkReply *reply = verb == "GET" ? nam.get(request) : nam.post(request, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray data = reply->readAll();
    if (status)
        *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    return data;
}

} // namespace

// Each stage needs the one before: the backend's port, then the token, then the scene, then the
// measured runs. Returns 2 when a stage or a wait fails, 1 when a target ratio is missed and 0
// when both are met.
int main(int argc, char *argv[])
{
    // This has to come before the QGuiApplication, whose constructor picks the platform plugin. A
    // platform set by the user is kept.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Kelmor::setApplicationIdentity();

    QCommandLineParser parser;
    QCommandLineOption recordsOption(QStringLiteral("records"), QStringLiteral("Stocked goods to seed."), QStringLiteral("N"),
                                     QStringLiteral("3000"));
    QCommandLineOption linesOption(QStringLiteral("lines"), QStringLiteral("Lines in the stock-in."), QStringLiteral("N"),
                                   QStringLiteral("30"));
    QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Runs of each measurement."), QStringLiteral("N"),
                                  QStringLiteral("5"));
    parser.addHelpOption();
    QCommandLineOption hiddenOption(QStringLiteral("hidden"),
                                    QStringLiteral("Do not show the window: no frames are drawn (separates drawing from the rest)."));
    parser.addOptions({recordsOption, linesOption, runsOption, hiddenOption});
    parser.process(app);
    // Text that is not a number converts to 0 and is raised to 1, as are negative numbers. With at
    // least one run, the medians and the minimum and maximum further down always have a sample.
    const int records = std::max(1, parser.value(recordsOption).toInt());
    const int lineCount = std::max(1, parser.value(linesOption).toInt());
    const int runs = std::max(1, parser.value(runsOption).toInt());
    // Used for the plain GETs and for the request layer, so both split the records the same way:
    // 3000 goods make 50 pages.
    const int pageSize = 60;

    // Declared before the process, so it is destroyed after it: on an early return QProcess ends
    // the backend first, and only then is the directory with its data file removed.
    QTemporaryDir dir;
    QProcess backend;
    // The port is passed as 0 and the one really in use is read back from the backend's output
    // below.
    backend.start(QCoreApplication::applicationDirPath() + QStringLiteral("/kelmor-backend"),
                  {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"),
                   dir.filePath(QStringLiteral("bench.sqlite")), QStringLiteral("--stocked-goods"), QString::number(records)});
    QString baseUrl;
    static const QRegularExpression listening(QStringLiteral("listening on (http://127\\.0\\.0\\.1:[0-9]+/v1)"));
    QByteArray out;
    QElapsedTimer startClock;
    startClock.start();
    // Ends on the address, after two minutes, or as soon as the process is gone, so a backend that
    // cannot start does not cost the whole timeout.
    while (baseUrl.isEmpty() && startClock.elapsed() < 120000 && backend.state() != QProcess::NotRunning) {
        backend.waitForReadyRead(100);
        // Output is collected over all reads because the line may arrive in pieces. The pattern
        // ends in /v1, so a port number cut off in the middle does not match yet.
        out += backend.readAllStandardOutput();
        const auto match = listening.match(QString::fromUtf8(out));
        if (match.hasMatch())
            baseUrl = match.captured(1);
    }
    if (baseUrl.isEmpty()) {
        std::fprintf(stderr, "kelmor-bench-stock: the backend stand-in did not start: %s\n",
                     backend.readAllStandardError().constData());
        return 2;
    }

    QNetworkAccessManager nam;
    QNetworkRequest signIn(QUrl(baseUrl + QStringLiteral("/session")));
    signIn.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    // The password travels as the upper-case hex text of its MD5 digest. Hex digits need no JSON
    // escaping, so the digest can be joined straight into the body.
    const QByteArray digest = QCryptographicHash::hash("kelmor123", QCryptographicHash::Md5).toHex().toUpper();
    // A failed request or a reply that is not JSON gives an empty object and so an empty token;
    // the one check below covers these cases too.
    const QString token = QJsonDocument::fromJson(send(nam, signIn, "POST",
                                                       "{\"phoneNumber\":\"13800138000\",\"password\":\"" + digest + "\"}"))
                              .object().value(QStringLiteral("Token")).toString();
    if (token.isEmpty()) {
        std::fprintf(stderr, "kelmor-bench-stock: sign-in failed\n");
        return 2;
    }

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    // The URL gives the inline source a name for error messages and a base for relative addresses.
    component.setData(kScene, QUrl(QStringLiteral("qrc:/bench-stock.qml")));
    QObject *root = component.create();
    // The cast gives null both when creation failed and when the root is not a window.
    auto *window = qobject_cast<QQuickWindow *>(root);
    if (!window) {
        std::fprintf(stderr, "kelmor-bench-stock: %s\n", qPrintable(component.errorString()));
        return 2;
    }
    // The scene starts out hidden, so visibility is settled here before the lists exist.
    window->setVisible(!parser.isSet(hiddenOption));
    // The Loader is not asynchronous, so both lists exist when this call returns and can be read
    // in the next lines.
    QMetaObject::invokeMethod(root, "start", Q_ARG(QVariant, baseUrl), Q_ARG(QVariant, token));
    QObject *cards = root->property("cards").value<QObject *>();
    QObject *lines = root->property("lines").value<QObject *>();
    // The first load must be over before the runs begin, or its requests would fall into the first
    // measurement.
    if (!cards || !lines || !waitForProperty(cards, "_loading", false, 120000)) {
        std::fprintf(stderr, "kelmor-bench-stock: the scene did not load\n");
        return 2;
    }
    QObject *model = cards->property("inventoryModel").value<QObject *>();
    auto *findButton = cards->findChild<QObject *>(QStringLiteral("findBtn"));

    std::vector<double> listTimes, plainGetTimes, layerTimes, batchTimes, plainPostTimes;
    long long rss = -1;
    int shownCards = 0;
    // The measurements take turns within a run instead of running in separate blocks, so a slow
    // spell of the machine tends to touch both sides of a ratio.
    for (int run = 0; run < runs; ++run) {
        // Cards: an empty 查找 until the frame after the last card.
        QElapsedTimer clock;
        // Started before the click, because the click's handlers run inside the call and belong to
        // the measured time.
        clock.start();
        // Emits the signal directly, without mouse events. The wait below counts on the handler
        // having raised _loading by the time this returns, since it ends at once when the property
        // reads false.
        QMetaObject::invokeMethod(findButton, "clicked");
        if (!waitForProperty(cards, "_loading", false, 120000))
            return 2;
        // A hidden window swaps no frames, and waiting for one would add the full 5 seconds to the
        // sample.
        if (window->isVisible())
            waitForFrame(window);
        listTimes.push_back(clock.nsecsElapsed() / 1e6);
        shownCards = model->property("count").toInt();
        // Read after the time has been taken, so it does not count in it. Each run overwrites the
        // value, and the last one is printed.
        rss = residentKb();

        clock.restart();
        int got = 0;
        // The page count is rounded up: 3001 records give (3001 + 59) / 60 = 51 pages, with
        // indexes 0 to 50 and one record on the last.
        for (int page = 0; page < (records + pageSize - 1) / pageSize; ++page) {
            QNetworkRequest r(QUrl(baseUrl + QStringLiteral("/sku/inventorys?page_index=%1&page_size=%2&product_name=&pinyin=")
                                                 .arg(page).arg(pageSize)));
            r.setRawHeader("Authorization", "Bearer " + token.toUtf8());
            // Parsing stays inside the measured time. The summed array sizes show whether the
            // pages together covered the seeded records; a difference is only reported and does
            // not stop the run.
            got += QJsonDocument::fromJson(send(nam, r, "GET", {})).object().value(QStringLiteral("Data")).toArray().size();
        }
        plainGetTimes.push_back(clock.nsecsElapsed() / 1e6);
        if (got != records)
            std::fprintf(stderr, "kelmor-bench-stock: plain GETs saw %d records\n", got);

        clock.restart();
        // layerRun raises layerBusy before it sends its first request, so the wait below cannot
        // take the idle state before the call for the end.
        QMetaObject::invokeMethod(root, "layerRun", Q_ARG(QVariant, (records + pageSize - 1) / pageSize),
                                  Q_ARG(QVariant, pageSize));
        if (!waitForProperty(root, "layerBusy", false, 120000))
            return 2;
        layerTimes.push_back(clock.nsecsElapsed() / 1e6);

        // Batch: L weighed lines booked in.
        for (int i = 0; i < lineCount; ++i) {
            // The ids run from 1 to L, the same ones the plain POSTs use below, so both sides book
            // the same goods.
            const QVariantMap item{{QStringLiteral("idStr"), QString::number(i + 1)},
                                   {QStringLiteral("productName"), QStringLiteral("货品")},
                                   {QStringLiteral("unitType"), QStringLiteral("公斤")},
                                   {QStringLiteral("unitPrice"), QStringLiteral("1")}};
            QMetaObject::invokeMethod(lines, "addInventoryItem", Q_ARG(QVariant, QVariant(item)));
            // The weight is set by position, so this counts on the line just added standing at
            // index i, which in turn needs a list left empty by the run before.
            QMetaObject::invokeMethod(lines, "_applyWeightToIndex", Q_ARG(QVariant, i), Q_ARG(QVariant, 0.01));
        }
        // Handles the events left over from adding the lines, so that this work falls before the
        // clock restarts.
        QCoreApplication::processEvents();
        clock.restart();
        QMetaObject::invokeMethod(lines, "submitAddInventoryAll");
        if (!waitForProperty(lines, "_submitting", false, 120000))
            return 2;
        batchTimes.push_back(clock.nsecsElapsed() / 1e6);
        // Lines still in the model after the batch count as not accepted. They are reported, and
        // the sample is kept.
        const int left = lines->property("detailModel").value<QObject *>()->property("count").toInt();
        if (left != 0)
            std::fprintf(stderr, "kelmor-bench-stock: %d lines were not accepted\n", left);

        clock.restart();
        for (int i = 0; i < lineCount; ++i) {
            QNetworkRequest r(QUrl(baseUrl + QStringLiteral("/sku/add_inventory")));
            r.setRawHeader("Authorization", "Bearer " + token.toUtf8());
            r.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded;charset=UTF-8");
            int status = 0;
            // Product and quantity match line i of the batch. The values are digits and a point,
            // so the form body needs no percent encoding.
            send(nam, r, "POST", "ProductId=" + QByteArray::number(i + 1) + "&Quantity=0.01", &status);
            if (status != 200)
                std::fprintf(stderr, "kelmor-bench-stock: plain POST answered %d\n", status);
        }
        plainPostTimes.push_back(clock.nsecsElapsed() / 1e6);
    }

    const double list = median(listTimes), gets = median(plainGetTimes), layer = median(layerTimes);
    const double batch = median(batchTimes), posts = median(plainPostTimes);
    // A median of 0 gives the ratio 0 instead of a division by zero. As an example, 600 ms against
    // 450 ms is 1.33 and meets the target, while 700 ms against 450 ms is 1.56 and misses it.
    const double listRatio = gets > 0 ? list / gets : 0;
    const double batchRatio = posts > 0 ? batch / posts : 0;
    std::printf("stock records %d in %d pages, %d cards, platform %s%s, runs %d\n", records,
                (records + pageSize - 1) / pageSize, shownCards, qPrintable(QGuiApplication::platformName()),
                window->isVisible() ? "" : " (window hidden)", runs);
    std::printf("cards  : card list %.1f ms, plain GETs %.1f ms (medians), ratio %.2f (target <= 1.5)\n", list, gets, listRatio);
    // These figures are for reading only and do not affect the exit code.
    std::printf("floor  : the same GETs through the request layer, no cards, %.1f ms, ratio %.2f to the plain GETs;"
                " card list to this floor %.2f\n",
                layer, gets > 0 ? layer / gets : 0, layer > 0 ? list / layer : 0);
    std::printf("spread : card list %.1f-%.1f ms, plain GETs %.1f-%.1f ms, request layer %.1f-%.1f ms\n",
                *std::min_element(listTimes.begin(), listTimes.end()), *std::max_element(listTimes.begin(), listTimes.end()),
                *std::min_element(plainGetTimes.begin(), plainGetTimes.end()),
                *std::max_element(plainGetTimes.begin(), plainGetTimes.end()),
                *std::min_element(layerTimes.begin(), layerTimes.end()), *std::max_element(layerTimes.begin(), layerTimes.end()));
    std::printf("batch  : %d-line stock-in %.1f ms, plain POSTs %.1f ms (medians), ratio %.2f (target <= 1.3)\n",
                lineCount, batch, posts, batchRatio);
    std::printf("resident memory after the card load: %.1f MB\n", rss / 1024.0);
    // The scene belongs to this function and has to go before the engine, which is destroyed when
    // main returns.
    delete root;
    backend.terminate();
    // Gives the backend time to exit before its data directory is removed; one that is still
    // running after 5 seconds is killed by the QProcess destructor.
    backend.waitForFinished(5000);
    return (listRatio <= 1.5 && batchRatio <= 1.3) ? 0 : 1;
}
