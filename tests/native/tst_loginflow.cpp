// The sign-in page against the backend stand-in: a session is stored and the home page
// reached only with valid credentials; a failure shows the backend's message.
#include "ApiTestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using ApiTestSupport::BackendProcess;
using ApiTestSupport::RecordingServer;
using ApiTestSupport::ScriptHarness;

namespace {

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
        if (item.contentItem && item.contentItem !== item && kids.indexOf(item.contentItem) < 0)
            return findIn(item.contentItem, name)
        return null
    }
}
)QML";

const char kHomeStub[] = "import QtQuick\nItem { property string _route: \"\"; property var argument }\n";

} // namespace

class TestLoginFlow : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<BackendProcess> m_backend;

    void signInWith(ScriptHarness &ui, const QString &phone, const QString &password)
    {
        ui.eval(QStringLiteral("root.field('phoneField').text = '%1'").arg(phone));
        ui.eval(QStringLiteral("root.field('passwordField').text = '%1'").arg(password));
        QVERIFY(ui.eval(QStringLiteral("root.page.canLogin")).toBool());
        ui.eval(QStringLiteral("root.field('loginButton').clicked()"));
        QVERIFY(ui.eval(QStringLiteral("root.page.isLoggingIn")).toBool());
        QTRY_VERIFY_WITH_TIMEOUT(!ui.eval(QStringLiteral("root.page.isLoggingIn")).toBool(), 10000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_backend = std::make_unique<BackendProcess>(m_dir.filePath(QStringLiteral("b.sqlite")));
        QString error;
        QVERIFY2(m_backend->start(&error), qPrintable(error));
        // Def.apiBaseUrl reads it when the page asks.
        qputenv("KELMOR_API_BASE_URL", m_backend->baseUrl().toUtf8());
        QFile home(m_dir.filePath(QStringLiteral("HomeStub.qml")));
        QVERIFY(home.open(QIODevice::WriteOnly));
        home.write(kHomeStub);
    }

    void cleanupTestCase() { m_backend.reset(); }

    void signIn()
    {
        ScriptHarness ui(kWindow);
        QVERIFY2(ui.isValid(), qPrintable(ui.errors()));
        ui.eval(QStringLiteral("SettingsStore.clear()"));
        ui.eval(QStringLiteral("SettingsStore.setValue('user/token', 'stale')"));
        ui.eval(QStringLiteral("SettingsStore.setValue('login/phoneNumber', '13900000000')"));
        ui.eval(QStringLiteral("root.homeUrl = '%1'").arg(QUrl::fromLocalFile(m_dir.filePath("HomeStub.qml")).toString()));
        QCOMPARE(ui.eval(QStringLiteral("root.start()")).toInt(), 1);
        QCOMPARE(ui.eval(QStringLiteral("root.page._route")).toString(), QStringLiteral("/login"));

        // Wrong password: the backend's message, no session, no navigation.
        signInWith(ui, QStringLiteral("13800138000"), QStringLiteral("wrong"));
        QCOMPARE(ui.eval(QStringLiteral("root.page.loginError")).toString(), QStringLiteral("用户名不存在或密码错误"));
        QCOMPARE(ui.eval(QStringLiteral("SettingsStore.contains('user/token')")).toBool(), false);
        QCOMPARE(ui.eval(QStringLiteral("root.page._route")).toString(), QStringLiteral("/login"));

        // Right password: session record written, home page reached.
        signInWith(ui, QStringLiteral("13800138000"), QStringLiteral("kelmor123"));
        QTRY_COMPARE(ui.eval(QStringLiteral("root.page._route")).toString(), QStringLiteral("/home"));
        QCOMPARE(ui.eval(QStringLiteral("SettingsStore.value('user/token', '')")).toString().size(), 64);
        QCOMPARE(ui.eval(QStringLiteral("SettingsStore.value('user/nickName', '')")).toString(), QStringLiteral("演示操作员"));
        QCOMPARE(ui.eval(QStringLiteral("SettingsStore.value('user/phoneNumber', '')")).toString(), QStringLiteral("13800138000"));
        QVERIFY(ui.eval(QStringLiteral("SettingsStore.value('user/avatarUrl', '')")).toString().startsWith(m_backend->baseUrl()));
        // Nothing of the credentials is remembered.
        QCOMPARE(ui.eval(QStringLiteral("SettingsStore.contains('login/phoneNumber')")).toBool(), false);
        QCOMPARE(ui.eval(QStringLiteral("SettingsStore.contains('login/password')")).toBool(), false);
        ui.eval(QStringLiteral("SettingsStore.clear()"));
    }

    // The token the request layer sends: the stored one from the page's start, none after a
    // failed sign-in, the reply's after a successful one.
    void sessionTokenReachesTheRequestLayer()
    {
        RecordingServer server;
        const QByteArray backendUrl = qgetenv("KELMOR_API_BASE_URL");
        qputenv("KELMOR_API_BASE_URL", server.baseUrl().toUtf8());
        ScriptHarness ui(kWindow);
        QVERIFY2(ui.isValid(), qPrintable(ui.errors()));
        ui.eval(QStringLiteral("SettingsStore.clear()"));
        ui.eval(QStringLiteral("SettingsStore.setValue('user/token', 'stored-tok')"));
        ui.eval(QStringLiteral("root.homeUrl = '%1'").arg(QUrl::fromLocalFile(m_dir.filePath("HomeStub.qml")).toString()));
        ui.eval(QStringLiteral("root.start()"));
        auto lastAuthorization = [&] {
            server.requests.clear();
            if (!ui.await(QStringLiteral("Api.sku.getProductList(root, 0, 60)")) || server.requests.isEmpty())
                return QByteArray("<no request>");
            return server.requests.last().authorization;
        };
        QCOMPARE(lastAuthorization(), QByteArray("Bearer stored-tok"));

        server.setReply(QStringLiteral("/v1/session"), 401, "{\"Code\":401001}");
        signInWith(ui, QStringLiteral("13800138000"), QStringLiteral("wrong"));
        QCOMPARE(ui.eval(QStringLiteral("root.page._route")).toString(), QStringLiteral("/login"));
        QCOMPARE(lastAuthorization(), QByteArray());

        server.setReply(QStringLiteral("/v1/session"), 200, "{\"Token\":\"new-tok\",\"NickName\":\"n\"}");
        signInWith(ui, QStringLiteral("13800138000"), QStringLiteral("right"));
        QTRY_COMPARE(ui.eval(QStringLiteral("root.page._route")).toString(), QStringLiteral("/home"));
        QCOMPARE(ui.eval(QStringLiteral("SettingsStore.value('user/token', '')")).toString(), QStringLiteral("new-tok"));
        // Absent reply members are stored as empty texts.
        QCOMPARE(ui.eval(QStringLiteral("SettingsStore.value('user/avatarUrl', 'x')")).toString(), QString());
        QCOMPARE(lastAuthorization(), QByteArray("Bearer new-tok"));

        ui.eval(QStringLiteral("SettingsStore.clear()"));
        qputenv("KELMOR_API_BASE_URL", backendUrl);
    }

    void backendDown()
    {
        ScriptHarness ui(kWindow);
        QVERIFY2(ui.isValid(), qPrintable(ui.errors()));
        ui.eval(QStringLiteral("root.homeUrl = '%1'").arg(QUrl::fromLocalFile(m_dir.filePath("HomeStub.qml")).toString()));
        m_backend->stop();
        ui.eval(QStringLiteral("root.start()"));
        signInWith(ui, QStringLiteral("13800138000"), QStringLiteral("kelmor123"));
        QVERIFY(!ui.eval(QStringLiteral("root.page.loginError")).toString().isEmpty());
        QCOMPARE(ui.eval(QStringLiteral("root.page._route")).toString(), QStringLiteral("/login"));
        QString error;
        QVERIFY2(m_backend->start(&error), qPrintable(error));
    }
};

QTEST_MAIN(TestLoginFlow)
#include "tst_loginflow.moc"
