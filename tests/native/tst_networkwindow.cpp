// The network diagnostic window against the loopback test server: the GET it sends and how
// the callable's signals show.
#include "ApiTestSupport.h"
#include "LoopbackHttpServer.h"
#include "NetworkCallable.h"
#include "ItemSearch.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {


// Drops debug messages and prints every other type bare to stderr, without category or source
// position. Qt still aborts on a fatal message once this returns.
void quietHandler(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    if (type != QtDebugMsg)
        fprintf(stderr, "%s\n", qPrintable(msg));
}


// Sets an environment variable for one scope and restores what was there before.
class ScopedEnvironment
{
public:
    // The old state is read in the initialiser list, before the body writes the new value; read
    // any later, it would be the new value that gets restored.
    ScopedEnvironment(const char *name, const QByteArray &value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnvironment()
    {
        // qgetenv() gives an empty array both for an unset variable and for one set to nothing, so
        // m_had decides between writing back and unsetting.
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive this object, as a string literal does.
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

} // namespace

// init() gives each test and each data row a fresh server and window. A test that needs another
// setting or environment first drops that engine, makes its change and calls open() again, because
// the new window has to be built under the changed conditions.
class TestNetworkWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<LoopbackHttpServer> m_server;
    // Owns the window and, through it, the callable. After a reset m_window must be nulled or
    // assigned again by open() before anything uses it.
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
    // Names of the callable's signals in order of arrival since the last open().
    QStringList m_signals;

    QString status() const { return m_window->property("statusText").toString(); }
    QString response() const { return m_window->property("responseText").toString(); }

    // Root objects stand in load order, so the first is the API context document that open() loads
    // before the window. Evaluating in its context is what lets names such as Def and Api resolve.
    QVariant evalInContext(const QString &expression)
    {
        QObject *root = m_engine->rootObjects().constFirst();
        QQmlExpression e(qmlContext(root), root, expression);
        return e.evaluate();
    }

    void open()
    {
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        m_engine->loadData(TestSupport::apiContextDocument());
        m_engine->loadData("import Kelmor\nNetworkTest {}\n");
        // A document that fails to load adds no root object, so the count covers both loads.
        QCOMPARE(m_engine->rootObjects().size(), 2);
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constLast());
        QVERIFY(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        auto *callable = qobject_cast<NetworkCallable *>(m_window->property("callable").value<QObject *>());
        QVERIFY(callable);
        // Owned by the window (an application window keeps plain objects on its content item).
        QObject *owner = callable->parent();
        // Climbs the parent chain and stops at the window, or at null when the window is no
        // ancestor, which the comparison below then reports.
        while (owner && owner != m_window)
            owner = owner->parent();
        QCOMPARE(owner, m_window);
        // Emptied here so that a second open() within one test does not carry over signals from
        // the first window.
        m_signals.clear();
        connect(callable, &NetworkCallable::start, this, [this] { m_signals << QStringLiteral("start"); });
        connect(callable, &NetworkCallable::success, this, [this] { m_signals << QStringLiteral("success"); });
        connect(callable, &NetworkCallable::error, this, [this] { m_signals << QStringLiteral("error"); });
        connect(callable, &NetworkCallable::cache, this, [this] { m_signals << QStringLiteral("cache"); });
        connect(callable, &NetworkCallable::finish, this, [this] { m_signals << QStringLiteral("finish"); });
    }

    // Puts the address in the field and presses the button. The window's urlText must have
    // followed the field before the click, or the GET would go to the former address. Invoking
    // "clicked" runs the button's handler without mouse events or a hit test.
    void get(const QString &url)
    {
        QObject *field = TestSupport::findNamed(m_window->contentItem(), QStringLiteral("urlField"));
        QVERIFY(field);
        field->setProperty("text", url);
        QCOMPARE(m_window->property("urlText").toString(), url);
        QVERIFY(QMetaObject::invokeMethod(TestSupport::findNamed(m_window->contentItem(), QStringLiteral("getButton")), "clicked"));
    }

private slots:
    void initTestCase() { qInstallMessageHandler(quietHandler); }

    void init()
    {
        m_server = std::make_unique<LoopbackHttpServer>();
        QVERIFY(m_server->port() != 0);
        open();
    }

    void cleanup()
    {
        // The engine goes before the server, so a request still pending ends with its window and
        // does not see the server disappear.
        m_engine.reset();
        m_window = nullptr;
        m_server.reset();
    }

    void start()
    {
        QCOMPARE(m_window->title(), QStringLiteral("Network Test"));
        QCOMPARE(m_window->width(), 900);
        QCOMPARE(m_window->height(), 640);
        QCOMPARE(status(), QStringLiteral("Ready"));
        QCOMPARE(response(), QString());
        // The backend's own address, not an outside service.
        QCOMPARE(m_window->property("urlText").toString(),
                 evalInContext(QStringLiteral("Def.apiBaseUrl")).toString() + QStringLiteral("/sku/products"));
        QCOMPARE(TestSupport::findNamed(m_window->contentItem(), QStringLiteral("statusLabel"))->property("text").toString(),
                 QStringLiteral("Status: Ready"));
    }

    // Writes the address through a second engine and expects a window built afterwards in m_engine
    // to show it, both in its property and in the field.
    void addressIsASetting()
    {
        m_engine.reset();
        QQmlEngine probe;
        probe.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent set(&probe);
        set.setData("import QtQml\nimport Kelmor\nQtObject { Component.onCompleted: "
                    "SettingsStore.setValue('diagnostics/networkTestUrl', 'http://127.0.0.1:1/echo') }",
                    QUrl());
        // Component.onCompleted runs inside create(), so the setting is stored by the time open()
        // builds the window.
        std::unique_ptr<QObject> setter(set.create());
        QVERIFY(setter);
        open();
        QCOMPARE(m_window->property("urlText").toString(), QStringLiteral("http://127.0.0.1:1/echo"));
        QCOMPARE(TestSupport::findNamed(m_window->contentItem(), QStringLiteral("urlField"))->property("text").toString(),
                 QStringLiteral("http://127.0.0.1:1/echo"));
        // Empties the store, so that later tests start from the default address again.
        QQmlComponent clear(&probe);
        clear.setData("import QtQml\nimport Kelmor\nQtObject { Component.onCompleted: SettingsStore.clear() }", QUrl());
        std::unique_ptr<QObject> clearer(clear.create());
    }

    // With the backend stand-in as the program's backend, the unchanged default address reaches
    // it: no internet access needed. No token goes with the request, so the stand-in refuses it.
    void defaultAddressReachesTheBackend_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("base URL") << QString();
        // Here the variable ends in "/", yet the expected address still has a single slash before
        // "sku/products".
        QTest::newRow("base URL with a slash at the end") << QStringLiteral("/");
    }

    void defaultAddressReachesTheBackend()
    {
        QFETCH(QString, suffix);
        m_engine.reset();
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        ApiTestSupport::BackendProcess backend(dir.filePath(QStringLiteral("b.sqlite")));
        QString error;
        QVERIFY2(backend.start(&error), qPrintable(error));
        // Set only now because the address is known once the backend has started, and before
        // open() so that the new engine finds it. The old value returns when the test function
        // ends.
        const ScopedEnvironment base("KELMOR_API_BASE_URL", (backend.baseUrl() + suffix).toUtf8());
        open();
        QCOMPARE(m_window->property("urlText").toString(), backend.baseUrl() + QStringLiteral("/sku/products"));
        QVERIFY(QMetaObject::invokeMethod(TestSupport::findNamed(m_window->contentItem(), QStringLiteral("getButton")), "clicked"));
        QTRY_VERIFY_WITH_TIMEOUT(status().startsWith(QStringLiteral("Error 401: ")), 15000);
        QVERIFY2(response().contains(QStringLiteral("401000")), qPrintable(response()));
        // Waits again because the status text can change on the error signal before finish has
        // been recorded.
        QTRY_COMPARE(m_signals, (QStringList{QStringLiteral("start"), QStringLiteral("error"), QStringLiteral("finish")}));
    }

    // The address is the whole address; the time query goes on it; the API layer's token does not.
    void sendsOneGetWithTheTimeAndNoToken()
    {
        // Gives the API layer a token and a different base address. If the window took either from
        // there, the request would miss the loopback server or carry an Authorization header.
        evalInContext(QStringLiteral("Api.configure({ token: 'tok-secret', baseUrl: 'http://127.0.0.1:1/v1' })"));
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        get(m_server->url(QStringLiteral("/echo?x=1")));
        // Compared without waiting: the click sets this text synchronously, and a reply can only
        // be handled once the event loop runs.
        QCOMPARE(status(), QStringLiteral("Sending GET..."));
        QTRY_VERIFY(status().startsWith(QStringLiteral("Success (len=")));
        const qint64 after = QDateTime::currentMSecsSinceEpoch();
        const QList<LoopbackHttpServer::Received> got = m_server->received(QStringLiteral("/echo"));
        QCOMPARE(got.size(), 1);
        QCOMPARE(got.first().method, QStringLiteral("GET"));
        QCOMPARE(got.first().query.queryItemValue(QStringLiteral("x")), QStringLiteral("1"));
        const qint64 t = got.first().query.queryItemValue(QStringLiteral("t")).toLongLong();
        // Both bounds come from the same millisecond clock as the test's machine, so the time in
        // the query must lie between the click and the moment success was seen.
        QVERIFY2(t >= before && t <= after, qPrintable(got.first().rawQuery));
        QVERIFY(!got.first().hasHeader("Authorization"));
        QCOMPARE(status(), QStringLiteral("Success (len=%1)").arg(response().size()));
        QVERIFY(response().contains(QStringLiteral("\"method\"")));
        QCOMPARE(m_signals, (QStringList{QStringLiteral("start"), QStringLiteral("success"), QStringLiteral("finish")}));
    }

    void success_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("status");
        QTest::newRow("empty reply") << QByteArray() << QStringLiteral("Success (len=0)");
        // The body is 9 bytes of UTF-8, two characters of 3 bytes and three of 1, but 5 UTF-16
        // units. The expected 5 shows that the length counts the decoded text and not the bytes.
        QTest::newRow("code units") << QByteArray("称重abc") << QStringLiteral("Success (len=5)");
    }

    void success()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, status);
        // The body is captured by value because the server keeps the handler after this function
        // has returned.
        m_server->route(QStringLiteral("/text"), [body](const LoopbackHttpServer::Received &) {
            LoopbackHttpServer::Response r;
            r.body = body;
            return r;
        });
        get(m_server->url(QStringLiteral("/text")));
        // The fetched column hides the method of the same name, hence this->.
        QTRY_COMPARE(this->status(), status);
        QCOMPARE(response(), QString::fromUtf8(body));
    }

    void oneAttemptOnAFailure()
    {
        get(m_server->url(QStringLiteral("/status?code=500&body=busy")));
        QTRY_VERIFY(status().startsWith(QStringLiteral("Error 500: ")));
        QCOMPARE(response(), QStringLiteral("busy"));
        // Leaves time for a second attempt to reach the server, which the count below would then
        // show.
        QTest::qWait(200);
        QCOMPARE(m_server->received(QStringLiteral("/status")).size(), 1);
        QCOMPARE(m_signals, (QStringList{QStringLiteral("start"), QStringLiteral("error"), QStringLiteral("finish")}));
    }

    void noConnection_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("refused") << QStringLiteral("http://127.0.0.1:1/x");
        QTest::newRow("empty address") << QString();
    }

    // Without an HTTP reply there is no status code, so the text shows 0. An empty address must
    // also run from start to finish and not be ignored; what comes between those two signals is
    // left open.
    void noConnection()
    {
        QFETCH(QString, url);
        get(url);
        QTRY_VERIFY(status().startsWith(QStringLiteral("Error 0: ")));
        QCOMPARE(response(), QString());
        QCOMPARE(m_signals.constFirst(), QStringLiteral("start"));
        QCOMPARE(m_signals.constLast(), QStringLiteral("finish"));
    }

    // A server that never answers: one attempt, ended by the 8000 ms time-out.
    void timesOutOnceAfterEightSeconds()
    {
        QElapsedTimer clock;
        clock.start();
        get(m_server->url(QStringLiteral("/hang")));
        QTRY_VERIFY_WITH_TIMEOUT(status().startsWith(QStringLiteral("Error 0: ")), 20000);
        const qint64 elapsed = clock.elapsed();
        // The lower bound leaves room for a timer that fires a little early. The upper one stays
        // below 16000 ms, the time two attempts of 8000 ms would need.
        QVERIFY2(elapsed >= 7500 && elapsed < 15000, qPrintable(QString::number(elapsed)));
        QCOMPARE(m_server->received(QStringLiteral("/hang")).size(), 1);
        QCOMPARE(m_signals, (QStringList{QStringLiteral("start"), QStringLiteral("error"), QStringLiteral("finish")}));
    }

    // Both report to the one callable; the status shows the signal that came last.
    void twoGetsAtOnce()
    {
        get(m_server->url(QStringLiteral("/delay?ms=600")));
        get(m_server->url(QStringLiteral("/delay?ms=50")));
        // The second request has the shorter delay, so replies come back in the opposite order to
        // the clicks. Waiting for two finishes makes sure both are in before anything is counted.
        QTRY_COMPARE(m_signals.count(QStringLiteral("finish")), 2);
        QCOMPARE(m_signals.count(QStringLiteral("start")), 2);
        QCOMPARE(m_signals.count(QStringLiteral("success")), 2);
        QCOMPARE(m_server->received(QStringLiteral("/delay")).size(), 2);
        QCOMPARE(status(), QStringLiteral("Success (len=4)"));
        QCOMPARE(response(), QStringLiteral("late"));
    }

    // Closing the window abandons the request: nothing more arrives.
    void closingAbandonsTheRequest()
    {
        auto *callable = qobject_cast<NetworkCallable *>(m_window->property("callable").value<QObject *>());
        // Becomes null when the callable is destroyed, which shows that dropping the engine really
        // deletes it.
        QPointer<NetworkCallable> guard(callable);
        get(m_server->url(QStringLiteral("/delay?ms=500")));
        QTRY_VERIFY(m_signals.contains(QStringLiteral("start")));
        m_engine.reset();
        m_window = nullptr;
        // Longer than the 500 ms delay, so a reply that still had a receiver would have arrived by
        // now.
        QTest::qWait(900);
        QVERIFY(guard.isNull());
        QCOMPARE(m_signals, QStringList{QStringLiteral("start")});
    }
};

// Creates a GUI application, which the Qt Quick window needs.
QTEST_MAIN(TestNetworkWindow)
#include "tst_networkwindow.moc"
