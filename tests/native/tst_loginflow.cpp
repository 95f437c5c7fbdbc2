// The sign-in page against the backend stand-in and a recording loopback server: a session is
// stored and the home page reached only with valid credentials, the token and the remembered
// password go to the credential store and nowhere else, a failure shows the backend's message.
#include "ApiTestSupport.h"

#include "CredentialStore.h"
#include "SettingsStore.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using ApiTestSupport::BackendProcess;
using ApiTestSupport::RecordingServer;
using ApiTestSupport::ScriptHarness;

namespace {

// The scene around the real sign-in page. start() hands the API layer its context, registers both
// routes and navigates, so homeUrl must be set before it runs. track() turns a promise into the
// plain properties settled, rejected and outcome, which can be polled. field() searches the
// current page depth first by objectName; it also enters a contentItem that is not among the
// children, because controls may keep their content there.
const char kWindow[] = R"QML(
import QtQuick
import QtQuick.Controls
import Kelmor
import "qrc:/qt/qml/Kelmor/src/api/index.js" as Api

Item {
    id: root
    width: 1280
    height: 720
    property url homeUrl
    readonly property var page: stack.currentItem
    property bool settled: false
    property bool rejected: false
    property var outcome

    StackView {
        id: stack
        anchors.fill: parent
    }

    function start() {
        Api.setContext({ tools: Tools, network: Network, router: Router })
        Router.setStackView(stack)
        Router.routes["/login"] = "qrc:/qt/qml/Kelmor/src/qml/views/Login.qml"
        Router.routes["/home"] = homeUrl
        Router.navigate("/login")
        return stack.depth
    }
    function track(promise) {
        settled = false
        rejected = false
        promise.then(function (v) { outcome = v; settled = true },
                     function (e) { outcome = e; rejected = true; settled = true })
        return true
    }
    function field(name) {
        return findIn(stack.currentItem, name)
    }
    function findIn(item, name) {
        if (!item)
            return null
        if (item.objectName === name)
            return item
        var kids = item.children
        for (var i = 0; i < kids.length; ++i) {
            var found = findIn(kids[i], name)
            if (found)
                return found
        }
        if (item.contentItem && item.contentItem !== item && Array.prototype.indexOf.call(kids, item.contentItem) < 0)
            return findIn(item.contentItem, name)
        return null
    }
}
)QML";

// Stands in for the home page, so that reaching it needs none of its real content. _route starts
// empty; the cases read "/home" from it once navigation has filled it in.
const char kHomeStub[] = "import QtQuick\nItem { property string _route: \"\"; property var argument }\n";

} // namespace

// Each case builds a fresh page in its own ScriptHarness, while the backend process, the settings
// and the credential store are shared and persist between cases. That is why both stores are
// emptied around every case and the API address is put back by those that change it.
class TestLoginFlow : public QObject
{
    Q_OBJECT

private:
    // Holds the backend's database, the home stub and the export. Declared before m_backend, so it
    // is destroyed after the process that uses it.
    QTemporaryDir m_dir;
    // One process for the whole class; a case that stops it has to start it again.
    std::unique_ptr<BackendProcess> m_backend;

    // The cases seed and read the stores through these two accessors while the page works on the
    // same stored data.
    static CredentialStore *credentials() { return CredentialStore::create(nullptr, nullptr); }
    static SettingsStore *settings() { return SettingsStore::create(nullptr, nullptr); }

    QString homeUrl() const { return QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("HomeStub.qml"))).toString(); }

    // Loads the page and returns once it has finished reading the stores. Whatever a case wants
    // found at start, such as a token or remembered fields, must be stored before this call.
    void startPage(ScriptHarness &ui)
    {
        // start() copies homeUrl into the route table, so a later assignment would have no effect.
        ui.eval(QStringLiteral("root.homeUrl = '%1'").arg(homeUrl()));
        QCOMPARE(ui.eval(QStringLiteral("root.start()")).toInt(), 1);
        QCOMPARE(ui.eval(QStringLiteral("root.page._route")).toString(), QStringLiteral("/login"));
        // The stored token and the remembered fields follow on the next turn.
        QTRY_VERIFY(ui.eval(QStringLiteral("root.page._rememberInitDone")).toBool());
    }

    // The values are pasted into script text between single quotes, so they must not contain a
    // quote or a backslash.
    void fill(ScriptHarness &ui, const QString &phone, const QString &password)
    {
        ui.eval(QStringLiteral("root.field('phoneField').text = '%1'").arg(phone));
        ui.eval(QStringLiteral("root.field('passwordField').text = '%1'").arg(password));
    }

    // Runs one attempt to its end, whether it succeeds or fails; the caller checks which it was.
    // Filling the fields must make canLogin true first.
    void signInWith(ScriptHarness &ui, const QString &phone, const QString &password)
    {
        fill(ui, phone, password);
        QVERIFY(ui.eval(QStringLiteral("root.page.canLogin")).toBool());
        // Emits the button's signal directly, so no mouse event or visible window is needed.
        ui.eval(QStringLiteral("root.field('loginButton').clicked()"));
        // The busy flag must be up as soon as the click handler returns, before any reply can be
        // processed; otherwise the wait below could pass before the attempt had begun.
        QVERIFY(ui.eval(QStringLiteral("root.page.isLoggingIn")).toBool());
        QTRY_VERIFY_WITH_TIMEOUT(!ui.eval(QStringLiteral("root.page.isLoggingIn")).toBool(), 10000);
    }

    // Reads the keyring through a separate program, which shows that the secret is really there
    // and not just held in this process. A time-out, an error exit and a missing entry all give an
    // empty text.
    static QString secretToolLookup(const QString &key)
    {
        QProcess p;
        // The entry is found by two attributes: server carries the store's service name and user
        // the key, for example user/token.
        p.start(QStringLiteral("secret-tool"), { QStringLiteral("lookup"), QStringLiteral("server"), credentials()->service(),
                                                 QStringLiteral("user"), key });
        if (!p.waitForFinished(10000) || p.exitCode() != 0)
            return QString();
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    // Counts sign-in calls alone, so other requests the page may send do not disturb the number.
    static int sessionRequests(const RecordingServer &server)
    {
        int n = 0;
        for (const auto &r : server.requests)
            n += r.path == QLatin1String("/v1/session") ? 1 : 0;
        return n;
    }

    void clearAll()
    {
        // The settings are emptied as a whole, the credentials by name. A further secret used by a
        // case needs its own line here, or it stays behind for the next one.
        settings()->clear();
        credentials()->remove(QStringLiteral("user/token"));
        credentials()->remove(QStringLiteral("login/password"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The address is read after the start has succeeded, and the page picks it up from the
        // environment later.
        m_backend = std::make_unique<BackendProcess>(m_dir.filePath(QStringLiteral("b.sqlite")));
        QString error;
        QVERIFY2(m_backend->start(&error), qPrintable(error));
        // Def.apiBaseUrl reads it when the page asks.
        qputenv("KELMOR_API_BASE_URL", m_backend->baseUrl().toUtf8());
        // The name must match the one homeUrl() builds.
        QFile home(m_dir.filePath(QStringLiteral("HomeStub.qml")));
        QVERIFY(home.open(QIODevice::WriteOnly));
        home.write(kHomeStub);
    }

    // Clearing beforehand removes what an aborted run may have left; clearing afterwards keeps
    // test secrets out of the user's keyring.
    void init() { clearAll(); }
    void cleanup() { clearAll(); }
    void cleanupTestCase() { m_backend.reset(); }

    void signIn()
    {
        ScriptHarness ui(kWindow);
        QVERIFY2(ui.isValid(), qPrintable(ui.errors()));
        // Gives the failed attempt something to remove. Without it the check for an empty token
        // below would hold even if nothing were cleared.
        QVERIFY(credentials()->setValue(QStringLiteral("user/token"), QStringLiteral("stale")));
        startPage(ui);

        // Wrong password: the backend's message, no session, no navigation.
        signInWith(ui, QStringLiteral("13800138000"), QStringLiteral("wrong"));
        // The text comes from the backend's reply and is shown unchanged.
        QCOMPARE(ui.eval(QStringLiteral("root.page.loginError")).toString(), QStringLiteral("用户名不存在或密码错误"));
        QCOMPARE(credentials()->value(QStringLiteral("user/token")), QString());
        QCOMPARE(settings()->contains(QStringLiteral("user/token")), false);
        QCOMPARE(ui.eval(QStringLiteral("root.page._route")).toString(), QStringLiteral("/login"));

        // Right password, remember ticked: session record in the settings, secrets in the
        // credential store only, home page reached.
        ui.eval(QStringLiteral("root.field('rememberBox').checked = true"));
        // The second attempt uses the page on which the first one failed, so it also shows that a
        // failure leaves the form usable.
        signInWith(ui, QStringLiteral("13800138000"), QStringLiteral("kelmor123"));
        // Polled, because the busy flag may drop before the navigation is done.
        QTRY_COMPARE(ui.eval(QStringLiteral("root.page._route")).toString(), QStringLiteral("/home"));
        const QString token = credentials()->value(QStringLiteral("user/token"));
        // The length tells the backend's token from the "stale" one stored above.
        QCOMPARE(token.size(), 64);
        QCOMPARE(settings()->value(QStringLiteral("user/nickName")).toString(), QStringLiteral("演示操作员"));
        QCOMPARE(settings()->value(QStringLiteral("user/phoneNumber")).toString(), QStringLiteral("13800138000"));
        // The stored picture address is a full one that begins with the backend's base URL.
        QVERIFY(settings()->value(QStringLiteral("user/avatarUrl")).toString().startsWith(m_backend->baseUrl()));
        // Compared as text, so a stored boolean and the word read alike.
        QCOMPARE(settings()->value(QStringLiteral("login/remember")).toString(), QStringLiteral("true"));
        QCOMPARE(settings()->value(QStringLiteral("login/phoneNumber")).toString(), QStringLiteral("13800138000"));
        QCOMPARE(credentials()->value(QStringLiteral("login/password")), QStringLiteral("kelmor123"));
        QVERIFY(!settings()->contains(QStringLiteral("user/token")));
        QVERIFY(!settings()->contains(QStringLiteral("login/password")));

        // Neither the settings file nor an export holds a secret.
        const QString exportPath = m_dir.filePath(QStringLiteral("export.json"));
        QVERIFY(settings()->saveToJson(exportPath));
        QFile exported(exportPath);
        QVERIFY(exported.open(QIODevice::ReadOnly));
        const QByteArray json = exported.readAll();
        // Shows that the export really holds the session record; the checks for absent secrets
        // would pass on an empty file too.
        QVERIFY(json.contains("演示操作员") && json.contains("user/avatarUrl") && json.contains("13800138000"));
        // Built with the application's own format, scope and names just to learn where its
        // settings file lies.
        QFile plain(QSettings(QSettings::NativeFormat, QSettings::UserScope, QCoreApplication::organizationName(),
                              QCoreApplication::applicationName()).fileName());
        QVERIFY(plain.open(QIODevice::ReadOnly));
        const QByteArray file = plain.readAll();
        // Both spellings of a key are searched: the JSON would hold user/token, while an INI file
        // splits it into a group and a line starting with token=. The values are searched as well,
        // in case a secret sat under another key.
        for (const QByteArray &text : { json, file }) {
            QVERIFY(!text.contains("user/token") && !text.contains("token="));
            QVERIFY(!text.contains("login/password") && !text.contains("password="));
            QVERIFY(!text.contains("kelmor123"));
            QVERIFY(!text.contains(token.toUtf8()));
        }

        // Another program reads both secrets from the keyring.
        QCOMPARE(secretToolLookup(QStringLiteral("login/password")), QStringLiteral("kelmor123"));
        QCOMPARE(secretToolLookup(QStringLiteral("user/token")), token);
    }

    // The token the request layer sends: the stored one from the page's start, none after a
    // failed sign-in, the reply's after a successful one.
    void sessionTokenReachesTheRequestLayer()
    {
        RecordingServer server;
        // Kept for the guard below. A failed check leaves the function at once, and the guard
        // still puts the address back for the cases that follow.
        const QByteArray backendUrl = qgetenv("KELMOR_API_BASE_URL");
        qputenv("KELMOR_API_BASE_URL", server.baseUrl().toUtf8());
        const auto restore = qScopeGuard([&] { qputenv("KELMOR_API_BASE_URL", backendUrl); });
        ScriptHarness ui(kWindow);
        QVERIFY2(ui.isValid(), qPrintable(ui.errors()));
        // Stored before the page starts, because the request layer receives its token from the
        // store at that moment.
        QVERIFY(credentials()->setValue(QStringLiteral("user/token"), QStringLiteral("stored-tok")));
        startPage(ui);
        // Sends an ordinary product query and returns the header it carried. The requests are
        // cleared first, so a sign-in call cannot be mistaken for it.
        auto lastAuthorization = [&] {
            server.requests.clear();
            // The marker keeps two results apart: an empty array means a request without the
            // header, while the marker means that no usable request was made.
            if (!ui.await(QStringLiteral("Api.sku.getProductList(root, 0, 60)")) || server.requests.isEmpty())
                return QByteArray("<no request>");
            return server.requests.last().authorization;
        };
        QCOMPARE(lastAuthorization(), QByteArray("Bearer stored-tok"));

        // The recording server now refuses the sign-in, and signInWith() returns with the page
        // still in place.
        server.setReply(QStringLiteral("/v1/session"), 401, "{\"Code\":401001}");
        signInWith(ui, QStringLiteral("13800138000"), QStringLiteral("wrong"));
        QCOMPARE(ui.eval(QStringLiteral("root.page._route")).toString(), QStringLiteral("/login"));
        // A failed sign-in drops the old token from the request layer as well as from the store;
        // "stored-tok" must not go out again.
        QCOMPARE(lastAuthorization(), QByteArray());
        QCOMPARE(credentials()->value(QStringLiteral("user/token")), QString());

        // From here the same route accepts, so the third query shows the token change within one
        // page's life.
        server.setReply(QStringLiteral("/v1/session"), 200, "{\"Token\":\"new-tok\",\"NickName\":\"n\"}");
        signInWith(ui, QStringLiteral("13800138000"), QStringLiteral("right"));
        QTRY_COMPARE(ui.eval(QStringLiteral("root.page._route")).toString(), QStringLiteral("/home"));
        QCOMPARE(credentials()->value(QStringLiteral("user/token")), QStringLiteral("new-tok"));
        QVERIFY(!settings()->contains(QStringLiteral("user/token")));
        // Absent reply members are stored as empty texts.
        QCOMPARE(ui.eval(QStringLiteral("SettingsStore.value('user/avatarUrl', 'x')")).toString(), QString());
        QCOMPARE(lastAuthorization(), QByteArray("Bearer new-tok"));
    }

    // An earlier version kept the token in the plain settings: it moves at start and is used.
    void tokenInTheSettingsMovesAtStart()
    {
        RecordingServer server;
        const QByteArray backendUrl = qgetenv("KELMOR_API_BASE_URL");
        qputenv("KELMOR_API_BASE_URL", server.baseUrl().toUtf8());
        const auto restore = qScopeGuard([&] { qputenv("KELMOR_API_BASE_URL", backendUrl); });
        // Placed in the plain settings before the page exists, since the move happens while it
        // starts.
        settings()->setValue(QStringLiteral("user/token"), QStringLiteral("old-tok"));
        ScriptHarness ui(kWindow);
        QVERIFY2(ui.isValid(), qPrintable(ui.errors()));
        startPage(ui);
        QVERIFY(!settings()->contains(QStringLiteral("user/token")));
        // Together with the check above, this shows a move and not a copy: gone from one store,
        // present in the other.
        QCOMPARE(credentials()->value(QStringLiteral("user/token")), QStringLiteral("old-tok"));
        QVERIFY(ui.await(QStringLiteral("Api.sku.getProductList(root, 0, 60)")));
        // The moved token serves the first request without a new sign-in.
        QCOMPARE(server.requests.last().authorization, QByteArray("Bearer old-tok"));
    }

    // The reply a success carries decides the session record; an empty one is a failure.
    void replies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("token");
        // The first five bodies come out as nothing or as a value the script language counts as
        // false, and fail. An object, even an empty one, and a plain text count as true and sign
        // in with an empty token.
        QTest::newRow("empty body") << QByteArray() << false << QString();
        QTest::newRow("null") << QByteArray("null") << false << QString();
        QTest::newRow("false") << QByteArray("false") << false << QString();
        QTest::newRow("0") << QByteArray("0") << false << QString();
        QTest::newRow("empty string") << QByteArray("\"\"") << false << QString();
        QTest::newRow("object without Token") << QByteArray("{\"NickName\":\"n\"}") << true << QString();
        // Member names are matched with their case, so this reply acts like one without a token.
        QTest::newRow("lower-case token is not read") << QByteArray("{\"token\":\"t\"}") << true << QString();
        QTest::newRow("empty object") << QByteArray("{}") << true << QString();
        QTest::newRow("text reply") << QByteArray("ok") << true << QString();
        // Reading it throws: the operator sees the plain failure text, not the script error.
        QTest::newRow("unreadable Token") << QByteArray("{\"Token\":{\"toString\":1},\"NickName\":\"n\"}") << false
                                          << QString();
        // The number differs from the typed 13800138000, so the stored one shows its source. This
        // is also the one row with a phone number, hence the choice by token in the check.
        QTest::newRow("Token") << QByteArray("{\"Token\":\"tk\",\"PhoneNumber\":\"13900000000\"}") << true << QStringLiteral("tk");
    }

    void replies()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, success);
        QFETCH(QString, token);
        // Announced before the attempt and for this row alone: Qt Test fails a case whose expected
        // message does not arrive.
        if (QByteArray(QTest::currentDataTag()) == "unreadable Token")
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("sign-in reply unreadable: TypeError")));
        RecordingServer server;
        const QByteArray backendUrl = qgetenv("KELMOR_API_BASE_URL");
        qputenv("KELMOR_API_BASE_URL", server.baseUrl().toUtf8());
        const auto restore = qScopeGuard([&] { qputenv("KELMOR_API_BASE_URL", backendUrl); });
        server.setReply(QStringLiteral("/v1/session"), 200, body);
        // A failure has to remove this value, and a success without a token has to replace it with
        // an empty one.
        QVERIFY(credentials()->setValue(QStringLiteral("user/token"), QStringLiteral("before")));
        ScriptHarness ui(kWindow);
        QVERIFY2(ui.isValid(), qPrintable(ui.errors()));
        startPage(ui);
        signInWith(ui, QStringLiteral("13800138000"), QStringLiteral("pw"));
        if (success) {
            QTRY_COMPARE(ui.eval(QStringLiteral("root.page._route")).toString(), QStringLiteral("/home"));
            QCOMPARE(credentials()->value(QStringLiteral("user/token")), token);
            // The backend's phone number, not the typed one.
            QCOMPARE(settings()->value(QStringLiteral("user/phoneNumber")).toString(),
                     token.isEmpty() ? QString() : QStringLiteral("13900000000"));
        } else {
            QCOMPARE(ui.eval(QStringLiteral("root.page._route")).toString(), QStringLiteral("/login"));
            // The server answered 200 and gave no message to show, so the page falls back to its
            // own general text.
            QCOMPARE(ui.eval(QStringLiteral("root.page.loginError")).toString(), QStringLiteral("登录失败"));
            QCOMPARE(credentials()->value(QStringLiteral("user/token")), QString());
            // A rejected reply must not leave half a session record behind.
            QVERIFY(!settings()->contains(QStringLiteral("user/nickName")));
        }
    }

    // Two clicks and an Enter while the first call runs make one request.
    void oneRequestAtATime()
    {
        RecordingServer server;
        const QByteArray backendUrl = qgetenv("KELMOR_API_BASE_URL");
        qputenv("KELMOR_API_BASE_URL", server.baseUrl().toUtf8());
        const auto restore = qScopeGuard([&] { qputenv("KELMOR_API_BASE_URL", backendUrl); });
        // A refusal ends the attempt but keeps the page, so the button can be examined afterwards.
        server.setReply(QStringLiteral("/v1/session"), 401, "{\"Code\":401001}");
        ScriptHarness ui(kWindow);
        QVERIFY2(ui.isValid(), qPrintable(ui.errors()));
        startPage(ui);
        fill(ui, QStringLiteral("13800138000"), QStringLiteral("pw"));
        // All four triggers run in one evaluation, with no return to the event loop in between, so
        // the first call cannot have ended before the others arrive. Emitting the signal also gets
        // past the disabled button, which leaves the page's own check to stop them.
        ui.eval(QStringLiteral("root.field('loginButton').clicked(); root.field('loginButton').clicked(); "
                               "root.page._startLogin(); root.page.login()"));
        QCOMPARE(ui.eval(QStringLiteral("root.field('loginButton').text")).toString(), QStringLiteral("登录中..."));
        QCOMPARE(ui.eval(QStringLiteral("root.field('loginButton').enabled")).toBool(), false);
        QTRY_VERIFY_WITH_TIMEOUT(!ui.eval(QStringLiteral("root.page.isLoggingIn")).toBool(), 10000);
        // Leaves time for a second request to show up before counting.
        QTest::qWait(200);
        QCOMPARE(sessionRequests(server), 1);
        QCOMPARE(ui.eval(QStringLiteral("root.field('loginButton').text")).toString(), QStringLiteral("登录"));
    }

    // What is remembered is what was sent; the box as it stands at the reply decides whether.
    void remembersWhatWasSent_data()
    {
        QTest::addColumn<bool>("tickedAtReply");
        QTest::newRow("ticked at the reply") << true;
        QTest::newRow("unticked at the reply") << false;
    }

    void remembersWhatWasSent()
    {
        QFETCH(bool, tickedAtReply);
        // Accepts the connection and stays quiet until the case writes an answer, which holds the
        // attempt open while the form is edited.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        const QByteArray backendUrl = qgetenv("KELMOR_API_BASE_URL");
        qputenv("KELMOR_API_BASE_URL", QByteArrayLiteral("http://127.0.0.1:") + QByteArray::number(silent.serverPort()) + "/v1");
        const auto restore = qScopeGuard([&] { qputenv("KELMOR_API_BASE_URL", backendUrl); });
        // Three sets of values tell the sources apart: 137... was remembered earlier, 138... is
        // sent, 139... is typed while the call runs.
        settings()->setValue(QStringLiteral("login/remember"), true);
        settings()->setValue(QStringLiteral("login/phoneNumber"), QStringLiteral("13700000000"));
        QVERIFY(credentials()->setValue(QStringLiteral("login/password"), QStringLiteral("earlier")));
        ScriptHarness ui(kWindow);
        QVERIFY2(ui.isValid(), qPrintable(ui.errors()));
        startPage(ui);
        fill(ui, QStringLiteral("13800138000"), QStringLiteral("sent-pw"));
        ui.eval(QStringLiteral("root.field('loginButton').clicked()"));
        // The second condition covers a connection that is already queued when the wait gives up.
        QVERIFY(silent.waitForNewConnection(5000) || silent.hasPendingConnections());
        QTcpSocket *connection = silent.nextPendingConnection();
        QVERIFY(connection);
        // The request must have begun to arrive before the answer is written; each round either
        // finds bytes or waits up to 100 ms for them.
        QTRY_VERIFY(connection->bytesAvailable() > 0 || connection->waitForReadyRead(100));

        // Edited meanwhile, and the box set as the case says.
        fill(ui, QStringLiteral("13911111111"), QStringLiteral("typed-later"));
        if (!tickedAtReply)
            ui.eval(QStringLiteral("root.field('rememberBox').checked = false"));
        const QByteArray body = "{\"Token\":\"t\"}";
        // A complete answer written by hand; Content-Length lets the client see the end of the
        // body.
        connection->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size())
                          + "\r\nConnection: close\r\n\r\n" + body);
        connection->flush();
        QTRY_COMPARE_WITH_TIMEOUT(ui.eval(QStringLiteral("root.page._route")).toString(), QStringLiteral("/home"), 10000);
        // Ticked, the sent pair replaces the earlier one; the later typing leaves no trace.
        if (tickedAtReply) {
            QCOMPARE(settings()->value(QStringLiteral("login/phoneNumber")).toString(), QStringLiteral("13800138000"));
            QCOMPARE(credentials()->value(QStringLiteral("login/password")), QStringLiteral("sent-pw"));
            QCOMPARE(settings()->value(QStringLiteral("login/remember")).toString(), QStringLiteral("true"));
        } else {
            // Unticked, the remembered data from before is removed too, not merely left unchanged.
            QVERIFY(!settings()->contains(QStringLiteral("login/phoneNumber")));
            QVERIFY(!settings()->contains(QStringLiteral("login/remember")));
            QCOMPARE(credentials()->value(QStringLiteral("login/password")), QString());
        }
    }

    void backendDown()
    {
        ScriptHarness ui(kWindow);
        QVERIFY2(ui.isValid(), qPrintable(ui.errors()));
        // The environment still names the stopped process's address, so the connection is refused
        // and no server reply takes part.
        m_backend->stop();
        startPage(ui);
        signInWith(ui, QStringLiteral("13800138000"), QStringLiteral("kelmor123"));
        // The transport's own text.
        QCOMPARE(ui.eval(QStringLiteral("root.page.loginError")).toString(), QStringLiteral("Connection refused"));
        QCOMPARE(ui.eval(QStringLiteral("root.page._route")).toString(), QStringLiteral("/login"));
        QString error;
        // The process belongs to the whole class and has to run again for whatever follows.
        QVERIFY2(m_backend->start(&error), qPrintable(error));
    }
};

// The page needs a GUI application object, which this form of main creates.
QTEST_MAIN(TestLoginFlow)
#include "tst_loginflow.moc"
