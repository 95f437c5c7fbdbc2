/*
 * Drives the network client against a loopback HTTP server and checks three things: the signals a
 * caller sees, the requests that reached the server, and what was left on disk. A case builds a
 * NetworkParams from the shared client, and run() starts it with a recording NetworkCallable and
 * spins the event loop until "finish" arrives. Cache directory, time-out, attempts and log switch
 * are reset before each case because the client is one object for all. Server routes are not reset
 * there, so cases that depend on /file set or remove its route themselves.
 */
#include "LoopbackHttpServer.h"
#include "Network.h"
#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

namespace {

// Collects a callable's signals in their order of arrival.
struct Outcome
{
    // Signal names as they came in; progress is kept apart because the number of its notifications
    // varies.
    QStringList order;
    // No case expects -100, so it shows that no error was signalled: -1 marks a local failure, 0 a
    // failure without a full HTTP answer, and other values are HTTP codes.
    int status = -100;
    QString errorString;
    // Filled by success and by error alike, since a failed request hands over its body too.
    QString result;
    QString cached;
    // Pairs of bytes done and bytes in total.
    QList<QPair<qint64, qint64>> downloads;
    QList<QPair<qint64, qint64>> uploads;
    bool offGuiThread = false;
    bool finished() const { return order.contains(QLatin1String("finish")); }
};

// The connections have no receiver object, so each lambda runs directly in the thread that emits;
// that is how a signal from a wrong thread is noticed. Both out and what it points to must live as
// long as signals can arrive.
void record(NetworkCallable *callable, Outcome *out)
{
    auto note = [out](const QString &name) {
        out->order << name;
        if (QThread::currentThread() != qApp->thread())
            out->offGuiThread = true;
    };
    QObject::connect(callable, &NetworkCallable::start, [=] { note("start"); });
    QObject::connect(callable, &NetworkCallable::finish, [=] { note("finish"); });
    QObject::connect(callable, &NetworkCallable::success, [=](const QString &r) {
        note("success");
        out->result = r;
    });
    QObject::connect(callable, &NetworkCallable::cache, [=](const QString &r) {
        note("cache");
        out->cached = r;
    });
    QObject::connect(callable, &NetworkCallable::error, [=](int s, const QString &e, const QString &r) {
        note("error");
        out->status = s;
        out->errorString = e;
        out->result = r;
    });
    // Progress skips note(), so it takes no part in the order or in the thread check.
    QObject::connect(callable, &NetworkCallable::downloadProgress,
                     [=](qint64 a, qint64 b) { out->downloads << qMakePair(a, b); });
    QObject::connect(callable, &NetworkCallable::uploadProgress,
                     [=](qint64 a, qint64 b) { out->uploads << qMakePair(a, b); });
}

// A Qt message handler is a plain function without user data, so what it collects has to be
// global.
QStringList capturedLog;
QtMessageHandler previousHandler = nullptr;
// Takes debug lines out of the stream and passes the rest on, so warnings still reach the handler
// that was there before.
void captureLog(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtDebugMsg)
        capturedLog << message;
    else if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

class TestNetwork : public QObject
{
    Q_OBJECT

    LoopbackHttpServer *server = nullptr;
    // The client's single instance; create() returns the same object again, so settings made by
    // one case would carry over to the next.
    Network *net = nullptr;
    // Renewed for every case, so no cached reply or download record survives into another one.
    QTemporaryDir *cache = nullptr;
    QTemporaryDir *files = nullptr;

    // Runs params to its end and returns what the callable saw.
    Outcome run(NetworkParams *params, int timeoutMs = 10000)
    {
        // Declared before the callable and so destroyed after it: the connected lambdas write into
        // it.
        Outcome out;
        NetworkCallable callable;
        record(&callable, &out);
        // From here the request looks after itself and is released when the run ends; params must
        // not be used again.
        params->go(&callable);
        // Waiting spins the event loop, which the client's signals and the server need. After a
        // time-out the partial outcome is returned, and its missing "finish" fails the caller's
        // comparison.
        if (!QTest::qWaitFor([&] { return out.finished(); }, timeoutMs))
            qWarning("request did not finish");
        return out;
    }
    // Text that is not a JSON object gives an empty one, so a lookup in it fails the comparison
    // instead of crashing.
    static QJsonObject json(const QString &text) { return QJsonDocument::fromJson(text.toUtf8()).object(); }
    QString destFile(const QString &name) const { return files->filePath(name); }
    // A resumable download keeps its progress as JSON under the request's cache key. An equal
    // request built just for its key is enough to read it.
    QJsonObject readRecord(NetworkParams *params)
    {
        return QJsonDocument::fromJson(net->readCache(params->buildCacheKey()).toUtf8()).object();
    }

private slots:
    void initTestCase()
    {
        // The name appears in the User-Agent the cases expect; nothing follows its slash there, as
        // no version is set.
        QCoreApplication::setApplicationName(QStringLiteral("Kelmor"));
        server = new LoopbackHttpServer(this);
        // Port 0 would mean that the server is not listening, and every later case would fail for
        // that reason.
        QVERIFY(server->port() != 0);
        net = Network::create(nullptr, nullptr);
    }

    void init()
    {
        cache = new QTemporaryDir;
        files = new QTemporaryDir;
        // A subdirectory that does not exist yet, so the client has to create it.
        net->setCacheDir(cache->filePath(QStringLiteral("network")));
        net->setTimeout(5000);
        net->setRetry(3);
        net->setOpenLog(false);
        server->clearReceived();
    }

    void cleanup()
    {
        delete cache;
        delete files;
    }

    void defaults()
    {
        // init() has just set 5000 and 3, so these checks read the stored values back.
        QCOMPARE(net->timeout(), 5000);
        QCOMPARE(net->retry(), 3);
        QCOMPARE(Network::create(nullptr, nullptr), net);
        // Setting the same number again must stay silent; the change to 2 is signalled once, and
        // init() returns it to 3 for the next case.
        QSignalSpy spy(net, &Network::retryChanged);
        net->setRetry(3);
        QCOMPARE(spy.count(), 0);
        net->setRetry(2);
        QCOMPARE(spy.count(), 1);
    }

    void methodsAndBodies_data()
    {
        QTest::addColumn<QByteArray>("factory");
        QTest::addColumn<QVariantMap>("fields");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("sentBody");

        // Written with b first on purpose: a QVariantMap is sorted by key, so a leads in the
        // bodies below.
        const QVariantMap ba{{"b", 2}, {"a", 1}};
        QTest::newRow("get") << QByteArray("get") << QVariantMap() << QString() << "GET" << QByteArray() << QByteArray();
        QTest::newRow("post json") << QByteArray("postJson") << ba << QString() << "POST"
                                   << QByteArray("application/json;charset=utf-8") << QByteArray(R"({"a":1,"b":2})");
        QTest::newRow("put json nested") << QByteArray("putJson")
                                         << QVariantMap{{"list", QVariantList{1, "x"}}, {"map", QVariantMap{{"k", true}}}, {"n", QVariant::fromValue(nullptr)}}
                                         << QString() << "PUT" << QByteArray("application/json;charset=utf-8")
                                         << QByteArray(R"({"list":[1,"x"],"map":{"k":true},"n":null})");
        // Each field becomes an object of its own: a=1 and b=2 turn into a list of two.
        QTest::newRow("patch json array") << QByteArray("patchJsonArray") << ba << QString() << "PATCH"
                                          << QByteArray("application/json;charset=utf-8") << QByteArray(R"([{"a":1},{"b":2}])");
        QTest::newRow("post form") << QByteArray("postForm") << ba << QString() << "POST"
                                   << QByteArray("application/x-www-form-urlencoded") << QByteArray("a=1&b=2");
        // A space becomes a plus sign, a real plus %2B, & and = are escaped, the asterisk stays,
        // and other characters go out as the percent form of their UTF-8 bytes.
        QTest::newRow("form escapes") << QByteArray("putForm") << QVariantMap{{"k y", "a&b=c"}, {"z", "称 重+*"}}
                                      << QString() << "PUT" << QByteArray("application/x-www-form-urlencoded")
                                      << QByteArray("k+y=a%26b%3Dc&z=%E7%A7%B0+%E9%87%8D%2B*");
        // The type is sent even when there is nothing to encode.
        QTest::newRow("empty form") << QByteArray("deleteForm") << QVariantMap() << QString() << "DELETE"
                                    << QByteArray("application/x-www-form-urlencoded") << QByteArray();
        QTest::newRow("text body") << QByteArray("postBody") << QVariantMap() << QString("称重 text") << "POST"
                                   << QByteArray("text/plain;charset=utf-8") << QString("称重 text").toUtf8();
        QTest::newRow("empty text body") << QByteArray("deleteBody") << QVariantMap() << QString() << "DELETE"
                                         << QByteArray("text/plain;charset=utf-8") << QByteArray();
    }

    void methodsAndBodies()
    {
        QFETCH(QByteArray, factory);
        QFETCH(QVariantMap, fields);
        QFETCH(QString, body);
        QFETCH(QString, method);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, sentBody);

        NetworkParams *params = nullptr;
        // The factory is called by the name in the row, so it must be invokable and take one
        // QString; an unknown name makes this check fail.
        QVERIFY(QMetaObject::invokeMethod(net, factory.constData(), Q_RETURN_ARG(NetworkParams *, params),
                                          Q_ARG(QString, server->url("/echo"))));
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            params->add(it.key(), it.value());
        // The row with an empty text skips setBody(), which covers a body that was not set at all.
        if (!body.isEmpty())
            params->setBody(body);
        params->addHeader("Authorization", "Bearer abc.def");
        const Outcome out = run(params);
        // The usual course: start first, one result, finish last.
        QCOMPARE(out.order, QStringList({"start", "success", "finish"}));
        QVERIFY(!out.offGuiThread);

        const auto got = server->received("/echo");
        // Exactly one request: a success is not repeated.
        QCOMPARE(got.size(), 1);
        QCOMPARE(got[0].method, method);
        QCOMPARE(got[0].header("Content-Type"), contentType);
        QCOMPARE(got[0].body, sentBody);
        QCOMPARE(got[0].header("User-Agent"), QByteArray("Mozilla/5.0 Kelmor/"));
        QCOMPARE(got[0].header("Authorization"), QByteArray("Bearer abc.def"));
        // The echo route answers with a JSON account of the request, so the reply can be checked
        // along with what the server recorded.
        QCOMPARE(json(out.result).value("method").toString(), method);
    }

    void callerContentType()
    {
        // For JSON and plain forms the client's own type replaces the caller's, because the body
        // is encoded in that form. A GET has no such body, so there the caller's type is kept.
        run(net->postJson(server->url("/echo"))->addHeader("Content-Type", "text/xml")->add("a", 1));
        run(net->get(server->url("/echo"))->addHeader("Content-Type", "text/xml"));
        run(net->postForm(server->url("/echo"))->addHeader("Content-Type", "text/xml")->add("a", 1));
        // A multipart form keeps the caller's type; the library sets one only when there is none.
        QFile part(destFile("part.bin"));
        QVERIFY(part.open(QIODevice::WriteOnly));
        part.write("x");
        // Closed so that the bytes are on disk before the upload reads them.
        part.close();
        run(net->postForm(server->url("/echo"))->addHeader("Content-Type", "multipart/form-data; boundary=b")
                ->addFile("f", part.fileName()));
        const auto got = server->received("/echo");
        // run() waits for each request, so the entries stand in the order they were sent.
        QCOMPARE(got.size(), 4);
        QCOMPARE(got[0].header("Content-Type"), QByteArray("application/json;charset=utf-8"));
        QCOMPARE(got[1].header("Content-Type"), QByteArray("text/xml"));
        QCOMPARE(got[2].header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(got[3].header("Content-Type"), QByteArray("multipart/form-data; boundary=b"));
    }

    void queryItems()
    {
        // The address already has an item, and the new ones are added to it. Unescaped, "x&y=z#w"
        // would break into two items and a fragment; the count of four shows that it did not.
        const Outcome out = run(net->get(server->url("/echo?first=1"))
                                    ->addQuery("b", "x&y=z#w")
                                    ->addQuery("a", "称 重")
                                    ->addQuery("n", 5));
        const QJsonObject query = json(out.result).value("query").toObject();
        QCOMPARE(query.value("first").toString(), QString("1"));
        QCOMPARE(query.value("a").toString(), QString("称 重"));
        QCOMPARE(query.value("b").toString(), QString("x&y=z#w"));
        QCOMPARE(query.value("n").toString(), QString("5"));
        QCOMPARE(query.size(), 4);
        // The address's own item stays in front of the added ones.
        QCOMPARE(server->received("/echo")[0].query.queryItems().first().first, QString("first"));
    }

    void scriptValuesAreCopiedOnTheGuiThread()
    {
        // A script value belongs to its engine and to that engine's thread, so add() has to turn
        // it into plain data before the request leaves this thread.
        QJSEngine engine;
        const QJSValue object = engine.evaluate(QStringLiteral("({ k: [1, 'two', { deep: true }] })"));
        NetworkParams *params = net->postJson(server->url("/echo"));
        params->add("obj", QVariant::fromValue(object));
        const Outcome out = run(params);
        QCOMPARE(server->received("/echo").size(), 1);
        // Array, text, number, object and truth value keep their types at every depth.
        QCOMPARE(server->received("/echo")[0].body, QByteArray(R"({"obj":{"k":[1,"two",{"deep":true}]}})"));
        QCOMPARE(out.order.last(), QString("finish"));
    }

    void multipartUpload()
    {
        QFile photo(destFile("photo.jpg"));
        QVERIFY(photo.open(QIODevice::WriteOnly));
        // Later looked up as one piece in the received body, so a lost or altered block would be
        // noticed.
        photo.write(QByteArray(300000, 'P'));
        photo.close();
        const Outcome out = run(net->postForm(server->url("/echo"))->add("name", "称")->addFile("img", photo.fileName()));
        QCOMPARE(out.order, QStringList({"start", "success", "finish"}));
        const auto got = server->received("/echo");
        QCOMPARE(got.size(), 1);
        // No type was given here, so the library supplies one together with its boundary.
        QVERIFY(got[0].header("Content-Type").startsWith("multipart/form-data; boundary="));
        // A text part has no type line: the blank line follows its name directly.
        QVERIFY(got[0].body.contains("Content-Disposition: form-data; name=\"name\"\r\n\r\n" + QString("称").toUtf8()));
        // Only the last component of the path is sent, not the local directory.
        QVERIFY(got[0].body.contains("Content-Disposition: form-data; name=\"img\"; filename=\"photo.jpg\""));
        QVERIFY(got[0].body.contains(QByteArray(300000, 'P')));
        QVERIFY(!out.uploads.isEmpty());
        QVERIFY(out.uploads.last().first > 0 && out.uploads.last().second > 0);

        // A file that cannot be read is a local failure, nothing half-sent.
        server->clearReceived();
        // The file is opened before anything is sent. Status -1 tells this local failure from a
        // failed connection, which gives 0.
        const Outcome missing = run(net->postForm(server->url("/echo"))->addFile("img", destFile("none.jpg")));
        QCOMPARE(missing.order, QStringList({"start", "error", "finish"}));
        QCOMPARE(missing.status, -1);
        QVERIFY(missing.errorString.contains("none.jpg"));
        QCOMPARE(server->received().size(), 0);
    }

    // retry counts attempts in total, not repeats after the first: 3 means at most three requests.
    // In the table -1 means that the request sets nothing and the client's 3 applies.
    void attempts_data()
    {
        QTest::addColumn<int>("fail");
        QTest::addColumn<int>("retry");
        QTest::addColumn<int>("expectedRequests");
        QTest::addColumn<QStringList>("order");

        // Two failures and then a success: the caller hears of the success alone.
        QTest::newRow("recovers on the third") << 2 << 3 << 3 << QStringList({"start", "success", "finish"});
        QTest::newRow("default three attempts") << 9 << -1 << 3 << QStringList({"start", "error", "finish"});
        QTest::newRow("one attempt") << 9 << 1 << 1 << QStringList({"start", "error", "finish"});
        // With no attempts allowed there is neither a result nor an error, just the frame of start
        // and finish.
        QTest::newRow("no attempt") << 0 << 0 << 0 << QStringList({"start", "finish"});
        // A negative number acts like zero.
        QTest::newRow("negative") << 0 << -5 << 0 << QStringList({"start", "finish"});
    }

    void attempts()
    {
        QFETCH(int, fail);
        QFETCH(int, retry);
        QFETCH(int, expectedRequests);
        QFETCH(QStringList, order);
        // The row name goes into the address, so each row asks for a URL of its own.
        const QString key = QTest::currentDataTag();
        NetworkParams *params = net->get(server->url(QStringLiteral("/flaky?fail=%1&key=%2").arg(fail).arg(key)));
        if (retry != -1)
            params->setRetry(retry);
        const Outcome out = run(params);
        // However many attempts fail, one error is signalled, after the last of them.
        QCOMPARE(out.order, order);
        QCOMPARE(server->received("/flaky").size(), expectedRequests);
        if (order.contains("error")) {
            // Status and body are those of the failing reply, not a general text.
            QCOMPARE(out.status, 503);
            QCOMPARE(out.result, QString("busy"));
            QVERIFY(!out.errorString.isEmpty());
        }
        if (order.contains("success"))
            QCOMPARE(out.result, QString("ok"));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("order");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("result");

        // The percent form is the UTF-8 of the character expected as the result.
        QTest::newRow("404 with body") << "/status?code=404&body=%E6%97%A0" << "error" << 404 << "无";
        QTest::newRow("401 json") << "/status?code=401&body=%7B%22Code%22%3A401%7D" << "error" << 401 << "{\"Code\":401}";
        QTest::newRow("500 with body") << "/status?code=500&body=boom" << "error" << 500 << "boom";
        // The client does not judge the content: broken JSON is a success and comes through as
        // text.
        QTest::newRow("malformed json") << "/malformed" << "success" << 0 << "{\"Data\": [1, 2";
        QTest::newRow("empty") << "/empty" << "success" << 0 << "";
        QTest::newRow("204") << "/nocontent" << "success" << 0 << "";
        // The connection ends without an answer, so there is no HTTP code and the status is 0.
        QTest::newRow("dropped") << "/drop" << "error" << 0 << "";
        // Three of the ten bytes arrive. The star means that the text received so far is not
        // compared.
        QTest::newRow("body cut short") << "/file?cut=3" << "error" << 0 << "*";
    }

    void failures()
    {
        QFETCH(QString, path);
        QFETCH(QString, order);
        QFETCH(int, status);
        QFETCH(QString, result);
        // Takes off a handler that another case may have set, so that the server's own /file with
        // the cut option answers.
        server->route("/file", nullptr);
        server->setResource("0123456789", "\"t\"");
        // Two attempts, so the request count below also shows that a 404 or 401 is tried again
        // like any other failure.
        const Outcome out = run(net->get(server->url(path))->setRetry(2));
        QCOMPARE(out.order, QStringList({"start", order, "finish"}));
        if (result != "*")
            QCOMPARE(out.result, result);
        // The zeros in the success rows are fillers; the status is compared for errors alone.
        if (order == "error") {
            QCOMPARE(out.status, status);
            QVERIFY(!out.errorString.isEmpty());
            // The network layer itself resends once on a connection closed before any answer.
            if (path == "/drop")
                QVERIFY(server->received().size() >= 2);
            else
                QCOMPARE(server->received().size(), 2);
        }
    }

    void connectionRefused()
    {
        // Listening and closing again yields a port number on which nobody answers, so the
        // connection is refused at once.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        const Outcome out = run(net->get(QStringLiteral("http://127.0.0.1:%1/x").arg(port))->setRetry(1));
        QCOMPARE(out.order, QStringList({"start", "error", "finish"}));
        QCOMPARE(out.status, 0);
        QVERIFY(!out.errorString.isEmpty());
    }

    void timeouts()
    {
        QElapsedTimer clock;
        clock.start();
        // The limit holds for each attempt: two of 200 ms make about 400 ms, well under the 2500
        // checked below, while the answer would need 3000.
        const Outcome late = run(net->get(server->url("/delay?ms=3000"))->setTimeout(200)->setRetry(2));
        QCOMPARE(late.order, QStringList({"start", "error", "finish"}));
        QCOMPARE(late.status, 0);
        QCOMPARE(server->received("/delay").size(), 2);
        QVERIFY2(clock.elapsed() < 2500, qPrintable(QString::number(clock.elapsed())));

        // 0 means no time-out, even with a tiny client default.
        net->setTimeout(50);
        // The answer takes 400 ms against a client default of 50, so it arrives only if the
        // request's 0 really switches the limit off and does not mean "use the default".
        const Outcome patient = run(net->get(server->url("/delay?ms=400"))->setTimeout(0)->setRetry(1));
        QCOMPARE(patient.order, QStringList({"start", "success", "finish"}));
        QCOMPARE(patient.result, QString("late"));
    }

    // The answer announces a body of 1234 bytes that never comes, as HEAD answers do: a
    // client that waits for it runs into its time-out instead of succeeding.
    void head()
    {
        QElapsedTimer timer;
        timer.start();
        // The time-out lies above the 2500 ms checked below, so a client that waited for the body
        // would fail on both counts.
        const Outcome out = run(net->head(server->url("/head"))->setTimeout(3000)->setRetry(1));
        QCOMPARE(out.order, QStringList({"start", "success", "finish"}));
        QVERIFY2(timer.elapsed() < 2500, qPrintable(QString::number(timer.elapsed())));
        // A HEAD request has no body to return, so its result is the reply's headers as a JSON
        // object.
        const QJsonObject headers = json(out.result);
        QCOMPARE(headers.size(), 2);
        QCOMPARE(headers.value("Content-Type"), QJsonValue("text/html"));
        QCOMPARE(headers.value("Content-Length"), QJsonValue("1234"));
        QCOMPARE(server->received("/head")[0].method, QString("HEAD"));
    }

    void deletedCallableGetsNothing()
    {
        Outcome out;
        // On the heap, so that it can vanish while the request is under way.
        auto *callable = new NetworkCallable;
        record(callable, &out);
        // The pointer turns null when the request is deleted, which is the one visible sign that
        // the run has ended.
        QPointer<NetworkParams> params = net->postJson(server->url("/delay?ms=300"));
        // This mode normally stores a good reply, so the missing entry at the end is due to the
        // deleted caller.
        params->setCacheMode(NetworkType::RequestFailedReadCache);
        // Taken now, because the request may not be touched once it has been started.
        const QString key = params->buildCacheKey();
        params->go(callable);
        // Deleted before control returns to the event loop. The empty order therefore also shows
        // that go() itself emits nothing, not even "start".
        delete callable;
        QTRY_VERIFY_WITH_TIMEOUT(params.isNull(), 5000); // the run ended and released its request
        QCOMPARE(out.order, QStringList());
        QVERIFY(!net->cacheExists(key)); // nothing is stored for a vanished caller
    }

    void boundTargetDestroyedAborts()
    {
        auto *view = new QObject;
        QElapsedTimer clock;
        clock.start();
        Outcome out;
        NetworkCallable callable;
        record(&callable, &out);
        // The route does not answer and the limit is off, so deleting the view is what can end
        // this request.
        net->get(server->url("/hang"))->setTimeout(0)->bind(view)->go(&callable);
        // Waits until the server has the request; otherwise the view could go before anything was
        // sent, which is the next step's subject.
        QTRY_COMPARE(server->received("/hang").size(), 1);
        delete view;
        QTRY_VERIFY_WITH_TIMEOUT(out.finished(), 3000);
        // An abort is neither success nor error, but "finish" still comes, so a caller can put its
        // busy state back.
        QCOMPARE(out.order, QStringList({"start", "finish"}));
        // Still one, although the client allows three attempts: an abort is not tried again.
        QCOMPARE(server->received("/hang").size(), 1);

        // Bound to a view that is gone already: nothing is sent.
        server->clearReceived();
        auto *gone = new QObject;
        // The order matters: bound while the object exists, deleted before go(). The request has
        // to remember that it had a target.
        NetworkParams *params = net->get(server->url("/echo"))->bind(gone);
        delete gone;
        const Outcome none = run(params);
        QCOMPARE(none.order, QStringList({"start", "finish"}));
        QCOMPARE(server->received().size(), 0);

        // Binding to null binds nothing.
        const Outcome unbound = run(net->get(server->url("/echo"))->bind(nullptr));
        QCOMPARE(unbound.order, QStringList({"start", "success", "finish"}));
    }

    void consoleLogMasksSecrets()
    {
        // The list is global and may hold another case's lines.
        capturedLog.clear();
        previousHandler = qInstallMessageHandler(captureLog);
        run(net->postJson(server->url("/empty"))
                ->addHeader("Authorization", "Bearer secret-token-123")
                ->add("phone", "13800000000")
                ->add("password", "hunter2")
                ->add("phoneCode", "4711")
                ->addQuery("page", 1)
                ->openLog(true));
        run(net->get(server->url("/empty"))->addHeader("authorization", "rawsecret")->openLog(true));
        // Without a switch of its own the request follows the client's, which init() turned off;
        // its header must not turn up below.
        run(net->get(server->url("/echo"))->addHeader("X-Quiet", "1")); // client switch is off
        // Put back before the checks, as a failed one returns at once and would leave the capture
        // in place.
        qInstallMessageHandler(previousHandler);

        // One joined text for the secrets, so a leak in any line is found; the expected lines are
        // matched whole in the list.
        const QString log = capturedLog.join('\n');
        QVERIFY2(!log.contains("secret-token-123") && !log.contains("hunter2") && !log.contains("4711")
                     && !log.contains("rawsecret"),
                 qPrintable(log));
        QVERIFY(capturedLog.contains("<------ Mozilla/5.0 Kelmor/ Request Start ------>"));
        QVERIFY(capturedLog.contains("<POST> " + server->url("/empty")));
        QVERIFY(capturedLog.contains("<Result> "));
        QVERIFY(capturedLog.contains("<Header> Content-Type=application/json;charset=utf-8"));
        // The scheme word stays readable and just the credential after it is hidden; the value
        // without a scheme is hidden entirely. The second header also shows that the name is
        // matched without regard to case.
        QVERIFY(capturedLog.contains("<Header> Authorization=Bearer ***"));
        QVERIFY(capturedLog.contains("<Header> authorization=***"));
        QVERIFY(capturedLog.contains("<Query> page=1"));
        // Fields are listed by name. The phone number stays visible, while the password and the
        // code sent to the phone are masked.
        QVERIFY(capturedLog.contains("<Param> password=*** phone=13800000000 phoneCode=***"));
        QVERIFY(capturedLog.contains("<------ Mozilla/5.0 Kelmor/ Request End ------>"));
        QVERIFY(!log.contains("X-Quiet"));
    }

    // A sign-in reply carries the session token: the end log masks token members at any
    // depth, in successful and failed replies and in texts that are not JSON.
    void consoleLogMasksTokensInReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("shown");
        QTest::newRow("sign-in reply") << 200 << QByteArray("{\"Code\":0,\"Data\":{\"NickName\":\"演示员\",\"Token\":\"tok-abc\"}}")
                                       << "tok-abc" << QStringLiteral("<Result> {\"Code\":0,\"Data\":{\"NickName\":\"演示员\",\"Token\":\"***\"}}");
        // A masked reply is written anew from its parsed form, so members come out sorted: id
        // moves before token.
        QTest::newRow("lower case in an array") << 200 << QByteArray("{\"data\":[{\"user\":{\"token\":\"tok-def\",\"id\":7}}]}")
                                                << "tok-def" << "<Result> {\"data\":[{\"user\":{\"id\":7,\"token\":\"***\"}}]}";
        // A number is masked as well and becomes a text of three stars.
        QTest::newRow("top-level array") << 200 << QByteArray("[{\"Token\":12345678}]")
                                         << "12345678" << "<Result> [{\"Token\":\"***\"}]";
        QTest::newRow("error reply") << 401 << QByteArray("{\"Code\":401,\"Token\":\"tok-ghi\"}")
                                     << "tok-ghi" << "<Result> {\"Code\":401,\"Token\":\"***\"}";
        // This cannot be parsed, so the mask works on the raw text. The escaped quote inside the
        // value must not end it early, or its last part would remain visible.
        QTest::newRow("not JSON") << 200 << QByteArray("partial {\"Token\" : \"tok-j\\\"kl\", \"x\": 1")
                                  << "tok-j" << "<Result> partial {\"Token\" : \"***\", \"x\": 1";
        // A longer name such as Tokens does not count, and a null has nothing to hide. With
        // nothing masked, even the spaces and the line break stay as received.
        QTest::newRow("no token: as received") << 200 << QByteArray("{ \"Tokens\": 1,\n \"token\": null }")
                                               << QString() << "<Result> { \"Tokens\": 1,\n \"token\": null }";
    }

    void consoleLogMasksTokensInReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, secret);
        QFETCH(QString, shown);
        // Status and body are captured by value, because the handler runs later, when the request
        // arrives.
        server->route("/reply", [status, body](const LoopbackHttpServer::Received &) {
            LoopbackHttpServer::Response r;
            r.status = status;
            r.headers << qMakePair(QByteArray("Content-Type"), QByteArray("application/json"));
            r.body = body;
            return r;
        });
        capturedLog.clear();
        previousHandler = qInstallMessageHandler(captureLog);
        // One attempt is enough; the 401 row would otherwise be sent three times.
        run(net->postJson(server->url("/reply"))->add("phone", "13800000000")->setRetry(1)->openLog(true));
        qInstallMessageHandler(previousHandler);
        server->route("/reply", nullptr);

        const QString log = capturedLog.join('\n');
        // Rows without a secret skip this check, since every string contains the empty text.
        if (!secret.isEmpty())
            QVERIFY2(!log.contains(secret), qPrintable(log));
        QVERIFY2(capturedLog.contains(shown), qPrintable(log));
    }

    // A request's own switch counts by the script language's truth; unset falls back to the client.
    void openLogSwitch_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("clientOn");
        QTest::addColumn<bool>("logged");
        QTest::newRow("unset, client off") << QVariant() << false << false;
        QTest::newRow("unset, client on") << QVariant() << true << true;
        // A null counts as unset and not as false, so the client's switch decides.
        QTest::newRow("null, client on") << QVariant::fromValue(nullptr) << true << true;
        QTest::newRow("false, client on") << QVariant(false) << true << false;
        QTest::newRow("true") << QVariant(true) << false << true;
        // Any text that is not empty is true in script, even "false" and "0"; QVariant's own
        // conversion would call both false.
        QTest::newRow("text false") << QVariant(QStringLiteral("false")) << false << true;
        QTest::newRow("text 0") << QVariant(QStringLiteral("0")) << false << true;
        QTest::newRow("empty text") << QVariant(QString()) << true << false;
        QTest::newRow("number 0") << QVariant(0) << true << false;
        QTest::newRow("number 2") << QVariant(2) << false << true;
        // An object is true even when it has no members.
        QTest::newRow("object") << QVariant(QVariantMap()) << false << true;
    }

    void openLogSwitch()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, clientOn);
        QFETCH(bool, logged);
        net->setOpenLog(clientOn);
        capturedLog.clear();
        previousHandler = qInstallMessageHandler(captureLog);
        NetworkParams *params = net->get(server->url("/empty"));
        // The unset rows must not call openLog() at all, as passing an invalid value would be a
        // different case.
        if (value.isValid())
            params->openLog(value);
        run(params);
        qInstallMessageHandler(previousHandler);
        QCOMPARE(capturedLog.contains("<------ Mozilla/5.0 Kelmor/ Request Start ------>"), logged);
    }

    void cacheModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("serverUp");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<int>("requests");

        // A stored entry answers by itself: no request goes out and no success follows the cache
        // signal.
        QTest::newRow("if none: stored answers") << int(NetworkType::IfNoneCacheRequest) << true
                                                 << QStringList({"start", "cache", "finish"}) << 0;
        // The stored reply comes first and the error still follows, so the caller can show old
        // data and report the failure. The count is 0 because this request goes to a closed port,
        // not to the server.
        QTest::newRow("failed read: down") << int(NetworkType::RequestFailedReadCache) << false
                                           << QStringList({"start", "cache", "error", "finish"}) << 0;
        // When the request succeeds, the stored reply is not signalled at all.
        QTest::newRow("failed read: up") << int(NetworkType::RequestFailedReadCache) << true
                                         << QStringList({"start", "success", "finish"}) << 1;
        // The caller gets two results: the stored one at once, then the fresh one.
        QTest::newRow("first cache then request") << int(NetworkType::FirstCacheThenRequest) << true
                                                  << QStringList({"start", "cache", "success", "finish"}) << 1;
        QTest::newRow("no cache") << int(NetworkType::NoCache) << true << QStringList({"start", "success", "finish"}) << 1;
    }

    void cacheModes()
    {
        QFETCH(int, mode);
        QFETCH(bool, serverUp);
        QFETCH(QStringList, order);
        QFETCH(int, requests);

        // Provides an address that refuses connections, as a server that is down would.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QString downUrl = QStringLiteral("http://127.0.0.1:%1/echo").arg(closed.serverPort());
        closed.close();
        const QString url = serverUp ? server->url("/echo") : downUrl;
        // Builds equal requests: one yields the key, another is run. Same address and headers mean
        // the same key, so the run finds the entry stored below.
        auto make = [&] { return net->get(url)->addHeader("Authorization", "Bearer one")->setCacheMode(mode)->setRetry(1); };

        const QString key = make()->buildCacheKey();
        // Stored before the run and unlike any echo reply, so old and new content cannot be
        // confused.
        net->saveResponse(key, QStringLiteral("{\"stored\":\"称重\"}"));
        const Outcome out = run(make());
        QCOMPARE(out.order, order);
        QCOMPARE(server->received().size(), requests);
        if (order.contains("cache"))
            QCOMPARE(out.cached, QStringLiteral("{\"stored\":\"称重\"}"));
        if (order.contains("error"))
            QCOMPARE(out.status, 0);
        if (order.contains("success") && mode != NetworkType::NoCache)
            QCOMPARE(net->readCache(key), out.result); // replaced by the new reply
        // This mode neither reads the entry nor overwrites it.
        if (mode == NetworkType::NoCache)
            QCOMPARE(net->readCache(key), QStringLiteral("{\"stored\":\"称重\"}"));
    }

    void cacheEntries()
    {
        NetworkParams *one = net->get(server->url("/echo"))->addHeader("Authorization", "Bearer one");
        NetworkParams *two = net->get(server->url("/echo"))->addHeader("Authorization", "Bearer two");
        NetworkParams *download = net->get(server->url("/echo"))->addHeader("Authorization", "Bearer one")->toDownload("/tmp/x");
        // A SHA-256 digest in hexadecimal: 32 bytes, two digits each.
        QCOMPARE(one->buildCacheKey().size(), 64);
        // The Authorization header is part of the key, so one account does not get a reply stored
        // for another. The download target counts as well.
        QVERIFY(one->buildCacheKey() != two->buildCacheKey());
        QVERIFY(one->buildCacheKey() != download->buildCacheKey());

        // The key is the digest of the compact description.
        NetworkParams *plain = net->postJson("http://h/p")->add("a", 1);
        // Compact, with the members sorted by name and the empty ones present. Any change to this
        // text changes every key, and entries stored earlier are no longer found.
        const QByteArray description = R"({"body":"","file":{},"header":{},"method":"POST","param":{"a":1},"query":{},"url":"http://h/p"})";
        QCOMPARE(plain->buildCacheKey(), QString::fromLatin1(QCryptographicHash::hash(description, QCryptographicHash::Sha256).toHex()));

        // An entry is the Base64 of the reply's UTF-8 bytes.
        net->saveResponse("k", QStringLiteral("称重 ok"));
        // The key itself is the file name inside the cache directory.
        QFile entry(QDir(net->cacheDir()).filePath("k"));
        QVERIFY(entry.open(QIODevice::ReadOnly));
        QCOMPARE(entry.readAll(), QStringLiteral("称重 ok").toUtf8().toBase64());
        QCOMPARE(net->readCache("k"), QStringLiteral("称重 ok"));
        // A missing entry reads as an empty text, not as an error.
        QCOMPARE(net->readCache("missing"), QString());
        // These requests were never started, so no run releases them and the case has to.
        for (NetworkParams *p : {one, two, download, plain})
            delete p;
    }

    void downloadResumes()
    {
        QByteArray resource;
        // The alphabet repeats, so a rest joined at a wrong place shows: byte 400 must be k, since
        // 400 is 15 times 26 plus 10.
        for (int i = 0; i < 1000; ++i)
            resource += char('a' + i % 26);
        server->setResource(resource, "\"v1\"");
        const QString dest = destFile("res.bin");
        auto make = [&](const QString &query) {
            // The same URL (and so the same record) every time; later answers come from a route.
            return net->get(server->url("/file" + query))->toDownload(dest, true);
        };

        // Interrupted after 400 bytes.
        Outcome cut = run(make("?cut=400"));
        QCOMPARE(cut.order, QStringList({"start", "error", "finish"}));
        QCOMPARE(cut.status, 0);
        // A download reports its destination where other requests report the body.
        QCOMPARE(cut.result, dest);
        QFile file(dest);
        QCOMPARE(file.size(), 400);
        QJsonObject rec = readRecord(make("?cut=400"));
        // The record separates what is on disk, 400, from the whole, 1000, and keeps the ETag to
        // ask for the same version later.
        QCOMPARE(rec.value("fileSize").toInt(), 400);
        QCOMPARE(rec.value("contentLength").toInt(), 1000);
        QCOMPARE(rec.value("eTag").toString(), QString("\"v1\""));

        // A failure before the first chunk keeps the partial file and its record.
        server->route("/file", [](const LoopbackHttpServer::Received &) {
            LoopbackHttpServer::Response out;
            out.status = 500;
            out.body = "down for maintenance";
            return out;
        });
        // The query stays the same although the route no longer reads it; another address would
        // mean another key and no record.
        Outcome failed = run(make("?cut=400"));
        QCOMPARE(failed.order, QStringList({"start", "error", "finish"}));
        QCOMPARE(failed.status, 500);
        // The text of the error page must not be added to the partial file, which would spoil the
        // resume.
        QCOMPARE(file.size(), 400);
        QCOMPARE(readRecord(make("?cut=400")).value("fileSize").toInt(), 400);

        // Same call again, this time the server sends the rest.
        server->clearReceived();
        server->route("/file", [this, resource](const LoopbackHttpServer::Received &in) {
            LoopbackHttpServer::Response out;
            out.headers = {{"ETag", "\"v1\""}};
            // The rest is sent only if the client names the right offset and the stored ETag;
            // otherwise the full body goes out, as HTTP asks.
            if (in.header("Range") == "bytes=400-" && in.header("If-Range") == "\"v1\"") {
                out.status = 206;
                out.body = resource.mid(400);
            } else {
                out.body = resource;
            }
            return out;
        });
        Outcome rest = run(make("?cut=400"));
        QCOMPARE(rest.order, QStringList({"start", "success", "finish"}));
        QCOMPARE(rest.result, dest);
        // One request finishes the job; the part already there is not fetched again.
        QCOMPARE(server->received("/file").size(), 1);
        QCOMPARE(server->received("/file")[0].header("Range"), QByteArray("bytes=400-"));
        QVERIFY(!rest.downloads.isEmpty());
        // Progress counts the whole resource, not the 600 bytes still to come, so a progress bar
        // goes on from 400 instead of starting again.
        for (const auto &p : rest.downloads)
            QCOMPARE(p.second, 1000);
        QCOMPARE(rest.downloads.last().first, 1000);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), resource);
        file.close();
        rec = readRecord(make("?cut=400"));
        // With fileSize equal to contentLength the record now says complete, which is what the
        // last step depends on.
        QCOMPARE(rec.value("fileSize").toInt(), 1000);
        QCOMPARE(rec.value("contentLength").toInt(), 1000);

        // Complete: answered without a request.
        server->clearReceived();
        Outcome done = run(make("?cut=400"));
        QCOMPARE(done.order, QStringList({"start", "success", "finish"}));
        // One notification at full size, so a progress display still reaches its end without any
        // transfer.
        QCOMPARE(done.downloads, (QList<QPair<qint64, qint64>>{{1000, 1000}}));
        QCOMPARE(server->received().size(), 0);
    }

    void downloadStartsOverWhenRangeIsNotHonoured_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QByteArray>("newETag");
        QTest::newRow("resource changed") << QString() << QByteArray("\"v2\"");
        // Here the resource is unchanged, but the server takes no notice of the range and sends
        // everything with status 200.
        QTest::newRow("range ignored") << QString("?norange=1") << QByteArray("\"v1\"");
    }

    void downloadStartsOverWhenRangeIsNotHonoured()
    {
        QFETCH(QString, query);
        QFETCH(QByteArray, newETag);
        const QString dest = destFile("res.bin");
        const QString url = server->url("/file" + query);
        server->route("/file", nullptr);
        server->setResource(QByteArray(1000, 'o'), "\"v1\"");
        // Leave a partial download of the old resource behind.
        server->route("/file", [](const LoopbackHttpServer::Received &) {
            // Announces 1000 bytes and breaks off after 300, which leaves a partial file and a
            // record with the first ETag.
            LoopbackHttpServer::Response out;
            out.headers = {{"ETag", "\"v1\""}};
            out.body = QByteArray(1000, 'o');
            out.cutAfter = 300;
            return out;
        });
        QCOMPARE(run(net->get(url)->toDownload(dest, true)).status, 0);
        QCOMPARE(QFileInfo(dest).size(), 300);

        const QByteArray fresh(800, 'n');
        server->route("/file", [=](const LoopbackHttpServer::Received &in) {
            LoopbackHttpServer::Response out;
            out.headers = {{"ETag", newETag}};
            // False in both rows: in the first "v1" meets "v2", in the second the query forbids
            // it. So 800 new bytes arrive with 200 where the client had asked for the part from
            // 300 on.
            const bool honour = !query.contains("norange") && in.header("If-Range") == newETag;
            out.status = honour ? 206 : 200;
            out.body = honour ? fresh.mid(300) : fresh;
            return out;
        });
        server->clearReceived();
        const Outcome out = run(net->get(url)->toDownload(dest, true));
        QCOMPARE(out.order, QStringList({"start", "success", "finish"}));
        // The client did try to resume; it is the 200 in the answer that makes it start over.
        QCOMPARE(server->received()[0].header("Range"), QByteArray("bytes=300-"));
        QCOMPARE(server->received()[0].header("If-Range"), QByteArray("\"v1\""));
        QFile file(dest);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The old part must be cut away first: appending would give 300 old and 800 new bytes,
        // 1100 in all.
        QCOMPARE(file.readAll(), fresh);
        QCOMPARE(out.downloads.last(), qMakePair(qint64(800), qint64(800)));
        const QJsonObject rec = readRecord(net->get(url)->toDownload(dest, true));
        // Size and ETag now describe the new resource, so a later resume would not ask for the old
        // one.
        QCOMPARE(rec.value("contentLength").toInt(), 800);
        QCOMPARE(rec.value("eTag").toString(), QString::fromUtf8(newETag));
        // Gives /file back to the server's own resource for the cases after this one.
        server->route("/file", nullptr);
    }

    void downloadErrorBodyIsNotWritten()
    {
        const QString dest = destFile("page.bin");
        const Outcome out = run(net->get(server->url("/status?code=404&body=not-here"))->toDownload(dest, true));
        QCOMPARE(out.order, QStringList({"start", "error", "finish"}));
        QCOMPARE(out.status, 404);
        // The path, not the page's text, although the server did send one.
        QCOMPARE(out.result, dest);
        // QFileInfo gives 0 for a missing file too, so this holds whether or not an empty one was
        // created.
        QCOMPARE(QFileInfo(dest).size(), 0);
    }

    void downloadEmptyRecordIsNotComplete()
    {
        server->setResource(QByteArray(500, 'e'), "\"e\"");
        server->route("/file", nullptr);
        const QString dest = destFile("e.bin");
        NetworkParams *params = net->get(server->url("/file"))->toDownload(dest, true);
        // Creates an empty file, which the temporary object closes at the end of the statement.
        QFile(dest).open(QIODevice::WriteOnly);
        // A record without numbers next to a file of 0 bytes: if missing sizes read as 0, the two
        // would look equal. That must not pass for a finished download.
        net->saveResponse(params->buildCacheKey(), QString());
        const Outcome out = run(params);
        QCOMPARE(out.order, QStringList({"start", "success", "finish"}));
        QCOMPARE(server->received("/file").size(), 1);
        QCOMPARE(QFileInfo(dest).size(), 500);
    }

    void downloadWithoutLengthCompletes()
    {
        // Without an announced length the end of the connection is the end of the file, and the 6
        // bytes received are then recorded as the full length.
        const QString dest = destFile("n.bin");
        const Outcome first = run(net->get(server->url("/nolength"))->toDownload(dest, true));
        QCOMPARE(first.order, QStringList({"start", "success", "finish"}));
        QCOMPARE(QFileInfo(dest).size(), 6);
        const QJsonObject rec = readRecord(net->get(server->url("/nolength"))->toDownload(dest, true));
        QCOMPARE(rec.value("contentLength").toInt(), 6);
        QCOMPARE(rec.value("fileSize").toInt(), 6);
        server->clearReceived();
        const Outcome again = run(net->get(server->url("/nolength"))->toDownload(dest, true));
        QCOMPARE(again.order, QStringList({"start", "success", "finish"}));
        // The recorded length makes the second call a finished download, so nothing is requested.
        QCOMPARE(server->received().size(), 0);
    }

    void downloadBoundToGoneViewTouchesNothing()
    {
        const QString dest = destFile("keep.bin");
        QFile keep(dest);
        QVERIFY(keep.open(QIODevice::WriteOnly));
        keep.write("precious");
        keep.close();
        auto *gone = new QObject;
        // Without the append flag a download replaces the file, so the check for the vanished view
        // has to come before the file is opened.
        NetworkParams *params = net->get(server->url("/file"))->toDownload(dest)->bind(gone);
        delete gone;
        const Outcome out = run(params);
        // Unlike a plain request bound to a vanished view, a download also signals an error, with
        // status 0.
        QCOMPARE(out.order, QStringList({"start", "error", "finish"}));
        QCOMPARE(out.status, 0);
        QCOMPARE(QFileInfo(dest).size(), 8);
        QCOMPARE(server->received().size(), 0);
    }

    void downloadWithoutAppend()
    {
        server->route("/file", nullptr);
        server->setResource(QByteArray(700, 'w'), "\"w\"");
        const QString dest = destFile("w.bin");
        QFile old(dest);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // Longer than the new content, so a file that was overwritten but not shortened would keep
        // 2000 bytes.
        old.write(QByteArray(2000, 'x'));
        old.close();
        NetworkParams *params = net->get(server->url("/file"))->toDownload(dest);
        // Read before the run, as the request is gone afterwards.
        const QString key = params->buildCacheKey();
        const Outcome out = run(params);
        QCOMPARE(out.order, QStringList({"start", "success", "finish"}));
        QCOMPARE(QFileInfo(dest).size(), 700);
        QVERIFY(server->received("/file")[0].header("Range").isEmpty());
        // Without the append flag no progress is recorded, so a later call begins from the start.
        QVERIFY(!net->cacheExists(key));
    }

    void downloadDestinationNotOpenable()
    {
        // Missing parent directories are not created; the open fails and the request ends there
        // with -1.
        const Outcome out = run(net->get(server->url("/file"))->toDownload(destFile("no/such/dir/f.bin"), true));
        QCOMPARE(out.order, QStringList({"start", "error", "finish"}));
        QCOMPARE(out.status, -1);
        QCOMPARE(out.errorString, QString("device not open"));
        // Empty here, whereas a download that failed on the network hands back its destination.
        QCOMPARE(out.result, QString());
        QCOMPARE(server->received().size(), 0);
    }

    void quitWithRequestsInFlight()
    {
        // Quitting takes the whole application down, so it happens in a program of its own, with
        // requests that are still waiting for their answers.
        QProcess probe;
        // Kept apart, so the word "quit" is looked for in one stream and sanitizer reports in the
        // other.
        probe.setProcessChannelMode(QProcess::SeparateChannels);
        QElapsedTimer clock;
        clock.start();
        probe.start(TestSupport::buildDir() + "/kelmor_network_quit_probe",
                    {server->url("/hang"), server->url("/delay?ms=20000"), destFile("hang.bin")});
        QVERIFY(probe.waitForStarted());
        // Polling keeps this process's event loop running, and the loopback server needs it to
        // accept the probe's connections; a blocking wait would stop both.
        QTRY_VERIFY_WITH_TIMEOUT(probe.state() == QProcess::NotRunning, 20000);
        const QByteArray err = probe.readAllStandardError();
        // A crash during teardown shows as an abnormal exit even if the output looked complete.
        QVERIFY2(probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0, err.constData());
        QVERIFY2(!err.contains("AddressSanitizer") && !err.contains("runtime error"), err.constData());
        QVERIFY(probe.readAllStandardOutput().contains("quit"));
        QVERIFY(server->received("/hang").size() >= 1);
        // Below the 20 seconds of the delayed answer, so the probe cannot have waited for it
        // before leaving.
        QVERIFY2(clock.elapsed() < 15000, qPrintable(QString::number(clock.elapsed())));
    }
};

// An event loop is enough for these cases, so they run without a display.
QTEST_GUILESS_MAIN(TestNetwork)
#include "tst_network.moc"
