// The API diagnostic window against the recording loopback server: what each button puts on
// the wire with the window's defaults, the sign-in follow-up, the masking of tokens and the
// failures it shows. The window gets the request layer's context as the program gives it.
#include "ApiTestSupport.h"
#include "ItemSearch.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

using ApiTestSupport::RecordedRequest;
using ApiTestSupport::RecordingServer;

namespace {


// Filled by recordMessage and emptied by init before each test or data row, so a search covers the
// lines written since then, those of the window's own start included.
QStringList g_messages;
// The handler that was in place before initTestCase. recordMessage passes lines on to it and
// cleanupTestCase puts it back.
QtMessageHandler g_previous = nullptr;

// Stands in for Qt's message handler during the whole run. QML's console.log arrives here as
// QtDebugMsg, so the lines that the page and the client log that way can be searched by the tests
// without filling the test output.
void recordMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    g_messages.append(message);
    // Debug lines are recorded but not passed on; warnings and errors still reach the normal
    // output. The null check covers a message that comes before g_previous has been set.
    if (g_previous && type != QtDebugMsg)
        g_previous(type, context, message);
}

// Hashes the UTF-8 bytes and gives 32 upper-case hex digits. buttons_data uses it to build the
// password the window is expected to send, so both the hash and the letter case matter.
QString md5Upper(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}


// Adds the object names below root that start with prefix, each name once. It follows two trees,
// because the visual parent of an item and its QObject parent can differ. An object reached by
// both ways is kept out by the contains check, so the list counts distinct names, not objects.
void collectNamed(QObject *root, const QString &prefix, QStringList *names)
{
    if (!root)
        return;
    if (root->objectName().startsWith(prefix) && !names->contains(root->objectName()))
        names->append(root->objectName());
    // Items made by a repeater, for example, hang in the visual tree and need not be QObject
    // children of the item that shows them.
    if (auto *item = qobject_cast<QQuickItem *>(root)) {
        for (QQuickItem *child : item->childItems())
            collectNamed(child, prefix, names);
    }
    for (QObject *child : root->children())
        collectNamed(child, prefix, names);
}

} // namespace

// Qt Test calls init before and cleanup after each test and each data row. Together they give
// every test its own server, engine and window, except the rows of buttons, which share one set. A
// test changes window properties or server replies, then goes through press and reads the outcome
// from the status line, the result text, the recorded requests and the console lines.
class TestApiWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<RecordingServer> m_server;
    // Owns the root objects and with them the window. It is declared after the server so that it
    // is destroyed before it.
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // Borrowed from the engine. It is valid only as long as m_engine holds the document it came
    // from, so whoever resets the engine must set it anew.
    QQuickWindow *m_window = nullptr;

    // Searches below the content item first and then from the window itself, which also reaches
    // objects that are not part of the visual tree.
    QObject *find(const QString &name)
    {
        QObject *found = TestSupport::findNamed(m_window->contentItem(), name);
        return found ? found : TestSupport::findNamed(m_window, name);
    }

    // Reads the property anew at each call, so it can be polled inside qWaitFor and QTRY_COMPARE.
    QString status() const { return m_window->property("statusText").toString(); }
    QString result() const { return m_window->property("lastResultText").toString(); }

    // Evaluates a QML expression in the first root object's context, where names such as Api,
    // Network and Router resolve. A failing expression leaves a warning in the test output.
    QVariant eval(const QString &expression)
    {
        // In the document that set the layer's context: it imports the layer as Api.
        QObject *root = m_engine->rootObjects().constFirst();
        QQmlExpression e(qmlContext(root), root, expression);
        const QVariant v = e.evaluate();
        if (e.hasError())
            qWarning("%s", qPrintable(e.error().toString()));
        return v;
    }

    // Presses a call button and waits for its outcome on the status line.
    bool press(const QString &label, const QString &name, bool expectRequest = true)
    {
        // The button's object name and the status prefix come from the same pair: User and signIn
        // give call_User_signIn here and "User.signIn" below.
        QObject *button = find(QStringLiteral("call_%1_%2").arg(label, name));
        // Invoking clicked emits the signal even on a disabled button, so the state has to be
        // checked by hand. A test that presses a disabled button fails here instead of sending a
        // request the user could not send.
        if (!button || !button->property("enabled").toBool())
            return false;
        // Cleared before the click, so that afterwards the list holds the requests of this press
        // and requests.first() is its first one.
        m_server->requests.clear();
        // A status left from an earlier press of the same button, or the "Configured" from init,
        // would end the wait below before the call had finished.
        m_window->setProperty("statusText", QString());
        if (!QMetaObject::invokeMethod(button, "clicked"))
            return false;
        // True from this function means that the call has ended, not that it succeeded: both marks
        // are accepted. The callers compare the status themselves.
        const QString prefix = label + QLatin1Char('.') + name;
        const bool settled = QTest::qWaitFor([&] {
            // A sign-in that yields a token applies the configuration again, which may replace the
            // sign-in's own mark before the wait looks at it.
            return status() == prefix + QStringLiteral(" ✅") || status() == prefix + QStringLiteral(" ❌")
                || status() == QStringLiteral("Configured");
        }, 10000);
        if (!settled)
            return false;
        // That something does not arrive cannot be waited for. The extra 100 ms give a stray
        // request time to reach the server before the caller checks that the list is empty.
        if (!expectRequest)
            QTest::qWait(100);
        return true;
    }

    // Looks for the text anywhere inside a recorded line, whatever the line's type. The masking
    // tests use it negated, to show that a token is in no line at all.
    bool consoleContains(const QString &text) const
    {
        for (const QString &m : g_messages) {
            if (m.contains(text))
                return true;
        }
        return false;
    }

    // The engine goes first and takes the window with it, so no window outlives the server it
    // talks to. Calling this again with nothing left does nothing, which init and cleanupTestCase
    // rely on.
    void cleanupWindow()
    {
        m_engine.reset();
        m_window = nullptr;
        m_server.reset();
    }

private slots:
    // Installed before the first init, because start looks for a line that is written while init
    // sets up the window.
    void initTestCase()
    {
        g_previous = qInstallMessageHandler(recordMessage);
    }

    void cleanupTestCase()
    {
        // The window of the buttons rows is left alive by cleanup. If no other test follows, it is
        // released here, while the recorder is still installed.
        cleanupWindow();
        qInstallMessageHandler(g_previous);
    }

    void init()
    {
        // Done before the window is created, so its start-up lines stay available to the test.
        g_messages.clear();
        // The rows of the button table change nothing of the window's state: one window serves
        // them all.
        if (m_engine && qstrcmp(QTest::currentTestFunction(), "buttons") == 0) {
            m_server->requests.clear();
            return;
        }
        cleanupWindow();
        m_server = std::make_unique<RecordingServer>();
        QVERIFY(m_server->port() != 0);
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        // The order of the two documents matters: eval takes the first root object as the one that
        // set the context, and the window is taken as the last.
        m_engine->loadData(TestSupport::apiContextDocument());
        m_engine->loadData("import Kelmor\nApiTest {}\n");
        // A document that fails to load adds no root object, so two roots show that both the
        // context document and the window were created.
        QCOMPARE(m_engine->rootObjects().size(), 2);
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constLast());
        QVERIFY(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        // Every server has its own port, so the address has to be set at run time. The click on
        // applyButton must come after it: that is what configures the request layer and sets the
        // status to "Configured".
        m_window->setProperty("baseUrl", m_server->baseUrl());
        QVERIFY(QMetaObject::invokeMethod(find(QStringLiteral("applyButton")), "clicked"));
    }

    // Leaves the shared window to the next row of buttons. The init of the test that follows the
    // last row replaces it.
    void cleanup()
    {
        if (qstrcmp(QTest::currentTestFunction(), "buttons") != 0)
            cleanupWindow();
    }

    // Checks the state that init leaves behind: the window's size and title, the configuration
    // applied once with an empty token, and the sign-in defaults that the expected bodies in
    // buttons_data are built on.
    void start()
    {
        QCOMPARE(m_window->title(), QStringLiteral("API Test"));
        QCOMPARE(m_window->width(), 980);
        QCOMPARE(m_window->height(), 720);
        QCOMPARE(status(), QStringLiteral("Configured"));
        QCOMPARE(m_window->property("token").toString(), QString());
        // The triple equals compares identity, so the context must hold the very objects that the
        // document knows as Network, Tools and Router, not copies of them.
        QCOMPARE(eval(QStringLiteral("Api.request.getContext().network === Network && Api.request.getContext().tools === Tools "
                                     "&& Api.request.getContext().router === Router")).toBool(), true);
        QCOMPARE(eval(QStringLiteral("Api.request._config.token")).toString(), QString());
        QCOMPARE(eval(QStringLiteral("Api.request._config.openLog")).toBool(), true);
        QCOMPARE(eval(QStringLiteral("Api.request._config.defaultTimeout")).toInt(), 30000);
        QCOMPARE(eval(QStringLiteral("Api.request._config.defaultRetry")).toInt(), 1);
        // contains on the list compares whole lines, so unlike consoleContains this pins the exact
        // text, with the server's address and the empty token.
        QVERIFY(g_messages.contains(QStringLiteral("[ApiTest] configured: {\"baseUrl\":\"%1\",\"token\":\"\"}")
                                        .arg(m_server->baseUrl())));
        // The sign-in defaults are settings.
        QCOMPARE(m_window->property("loginPhone").toString(), QStringLiteral("13800138000"));
        QCOMPARE(m_window->property("loginPassword").toString(), QStringLiteral("205913"));
        QCOMPARE(m_window->property("smsCode").toString(), QStringLiteral("9471"));
    }

    void signInDefaultsComeFromSettings()
    {
        // The window made by init goes first, so the settings are written while none exists and
        // the new one has to pick them up. m_window must not be used again until it is set below.
        m_engine.reset();
        // A separate engine writes the values and m_engine reads them, so the test shows that they
        // pass through a store the engines share, not through state of one engine.
        QQmlEngine probe;
        probe.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent set(&probe);
        set.setData("import QtQml\nimport Kelmor\nQtObject { Component.onCompleted: {"
                    " SettingsStore.setValue('diagnostics/apiLoginPhone', '13900000000');"
                    " SettingsStore.setValue('diagnostics/apiLoginPassword', 'pw-setting');"
                    " SettingsStore.setValue('diagnostics/apiSmsCode', '1234') } }",
                    QUrl());
        // create() runs Component.onCompleted before it returns, so the three values are set once
        // the object exists.
        std::unique_ptr<QObject> setter(set.create());
        QVERIFY(setter);
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        m_engine->loadData(TestSupport::apiContextDocument());
        m_engine->loadData("import Kelmor\nApiTest {}\n");
        // No server address is applied to this window, because the test reads properties and
        // presses nothing.
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constLast());
        QVERIFY(m_window);
        QCOMPARE(m_window->property("loginPhone").toString(), QStringLiteral("13900000000"));
        QCOMPARE(m_window->property("loginPassword").toString(), QStringLiteral("pw-setting"));
        QCOMPARE(m_window->property("smsCode").toString(), QStringLiteral("1234"));
        QQmlComponent clear(&probe);
        clear.setData("import QtQml\nimport Kelmor\nQtObject { Component.onCompleted: SettingsStore.clear() }", QUrl());
        // Empties the store again, since the tests that follow expect the built-in phone number,
        // password and code.
        std::unique_ptr<QObject> clearer(clear.create());
    }

    void buttonsAreTheLayersFunctions()
    {
        QStringList names;
        collectNamed(m_window->contentItem(), QStringLiteral("call_"), &names);
        // The 42 rows of buttons_data, sendSms with its two requests, getMyMenuList and
        // getMyButtonList, which send nothing by default, and the two uploads make 47. A new
        // button changes this number and needs a test of its own or a row.
        QCOMPARE(names.size(), 47);
        QCOMPARE(find(QStringLiteral("call_User_signIn"))->property("text").toString(), QStringLiteral("User: signIn"));
        QCOMPARE(find(QStringLiteral("call_Admin_getRole"))->property("text").toString(), QStringLiteral("Admin: getRole"));
        // The object name says Sku while the visible text says SKU. press works with the object
        // name's spelling, which is also the one on the status line.
        QCOMPARE(find(QStringLiteral("call_Sku_getProduct"))->property("text").toString(), QStringLiteral("SKU: getProduct"));
        QCOMPARE(find(QStringLiteral("call_Upload_uploadImg"))->property("text").toString(),
                 QStringLiteral("Upload: uploadImg"));
    }

    // Every button that sends one request, with the window's defaults: method, path, query
    // in its order, body.
    void buttons_data()
    {
        // Each row must stream its values in the order of these columns and with their types. A
        // plain string literal is stored as a QString, which suits path and query; the QByteArray
        // columns need the type spelled out.
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("query");
        // The start of the expected Content-Type, or empty if the request must have none. A suffix
        // such as a charset does not matter.
        QTest::addColumn<QByteArray>("kind");
        // Compared byte for byte, so spacing and key order count. The expected JSON objects and
        // forms list their keys in alphabetical order, while the queries keep the order in which
        // they are sent.
        QTest::addColumn<QByteArray>("body");
        const QByteArray none;
        const QByteArray json = "application/json";
        const QByteArray form = "application/x-www-form-urlencoded";
        const QByteArray text = "text/plain";
        const QString q;
        // Must be the hash of the window's default loginPassword, which start checks. The signIn
        // and changePassword rows both send it in place of the plain password.
        const QByteArray pw = md5Upper(QStringLiteral("205913")).toLatin1();

        // Makes a row named like "User.signIn", fills the label and name columns and returns the
        // row, so that the caller streams the remaining five values. Qt Test owns the row; the
        // pointer is just passed through.
        auto row = [](const char *label, const char *name) {
            QTestData *data = &QTest::newRow(qPrintable(QStringLiteral("%1.%2").arg(QLatin1String(label), QLatin1String(name))));
            *data << QString::fromLatin1(label) << QString::fromLatin1(name);
            return data;
        };
        *row("User", "serverTime") << QByteArray("GET") << "/v1/time" << q << none << QByteArray();
        *row("User", "signIn") << QByteArray("POST") << "/v1/session" << q << json
                               << ("{\"password\":\"" + pw + "\",\"phoneNumber\":\"13800138000\"}");
        *row("User", "signOut") << QByteArray("DELETE") << "/v1/session" << q << text << QByteArray();
        *row("User", "getProfile") << QByteArray("GET") << "/v1/profile" << q << none << QByteArray();
        *row("User", "changePassword") << QByteArray("PATCH") << "/v1/user/password" << q << json
                                       << ("{\"password\":\"" + pw + "\",\"phoneCode\":\"9471\",\"phoneNumber\":\"13800138000\"}");
        *row("Admin", "createRole") << QByteArray("POST") << "/v1/admin/role" << q << json
                                    << QByteArray("{\"desc\":\"role from ApiTest\",\"name\":\"test-role\",\"routes\":[]}");
        *row("Admin", "getRole") << QByteArray("GET") << "/v1/admin/role/1" << q << none << QByteArray();
        *row("Admin", "getRoles") << QByteArray("GET") << "/v1/admin/roles" << "page_index=0&page_size=10" << none << QByteArray();
        *row("Admin", "putRole") << QByteArray("PUT") << "/v1/admin/role/1" << q << json
                                 << QByteArray("{\"desc\":\"role from ApiTest\",\"name\":\"test-role\",\"routes\":[]}");
        *row("Admin", "deleteRole") << QByteArray("DELETE") << "/v1/admin/role/1" << q << text << QByteArray();
        *row("Admin", "getLogs") << QByteArray("GET") << "/v1/admin/logs"
                                 << "page_index=0&page_size=10&start_at=0&end_at=0&user_name=" << none << QByteArray();
        // PageIdx 0: the page adds one, the function takes one away.
        *row("Admin", "getUserList") << QByteArray("GET") << "/v1/admin/users" << "tenant_id=1&pageIndex=0&pageSize=10"
                                     << none << QByteArray();
        *row("Admin", "putUserProfile") << QByteArray("PUT") << "/v1/admin/profile" << q << json
                                        << QByteArray("{\"avatarUrl\":\"\",\"disable\":false,\"nickName\":\"TestUser\",\"roleId\":1,\"userId\":1}");
        *row("Admin", "resetUserPassword") << QByteArray("PUT") << "/v1/admin/reset_password/1" << q << json << QByteArray("{}");
        *row("Admin", "addUser") << QByteArray("POST") << "/v1/admin/user" << q << json
                                 << QByteArray("{\"avatarUrl\":\"\",\"nickName\":\"TestUser\",\"phoneNumber\":\"13800138000\",\"roleId\":1}");
        *row("Admin", "changeUserStatus") << QByteArray("PUT") << "/v1/admin/profile" << q << json
                                          << QByteArray("{\"disable\":false,\"userId\":1}");
        *row("Admin", "getConfig") << QByteArray("GET") << "/v1/setting/1/app.title" << q << none << QByteArray();
        *row("Admin", "updateConfig") << QByteArray("PUT") << "/v1/setting/1/app.title" << q << json
                                      << QByteArray("{\"value\":\"Kelmor Test\"}");
        *row("Admin", "getSystemDict") << QByteArray("GET") << "/v1/admin/system_dict" << q << none << QByteArray();
        *row("Admin", "getPermissionList") << QByteArray("GET") << "/v1/admin/permissions"
                                           << "page_index=0&page_size=10&api=%2Fdemo&role_name=test-role" << none << QByteArray();
        *row("Admin", "addPermission") << QByteArray("POST") << "/v1/admin/permission" << q << json
                                       << QByteArray("{\"api\":\"/demo\",\"method\":\"GET\",\"roleId\":1}");
        *row("Admin", "deletePermission") << QByteArray("DELETE") << "/v1/admin/permissions" << q << json
                                          << QByteArray("{\"api\":\"/demo\",\"method\":\"GET\",\"roleId\":1}");
        *row("Sku", "getInventoryLogs") << QByteArray("GET") << "/v1/sku/inventory_logs"
                                        << "page_index=0&page_size=10&start_at=0&end_at=0&product_name=Test%20Product" << none
                                        << QByteArray();
        *row("Sku", "getCategory") << QByteArray("GET") << "/v1/sku/category/1" << q << none << QByteArray();
        *row("Sku", "getCategoryList") << QByteArray("GET") << "/v1/sku/categorys" << "page_index=0&page_size=10&name=Category&kind_id=1"
                                       << none << QByteArray();
        *row("Sku", "addCategory") << QByteArray("POST") << "/v1/sku/category" << q << json
                                   << QByteArray("{\"imgUrl\":\"\",\"kindId\":1,\"name\":\"Category\",\"parentId\":0,\"sort\":0}");
        *row("Sku", "updateCategory") << QByteArray("PUT") << "/v1/sku/category" << q << json
                                      << QByteArray("{\"id\":1,\"imgUrl\":\"\",\"name\":\"Category updated\",\"parentId\":0,\"sort\":0}");
        *row("Sku", "deleteCategory") << QByteArray("DELETE") << "/v1/sku/category/1" << q << text << QByteArray();
        *row("Sku", "getProduct") << QByteArray("GET") << "/v1/sku/product/1" << q << none << QByteArray();
        *row("Sku", "getProductList") << QByteArray("GET") << "/v1/sku/products"
                                      << "page_index=0&page_size=10&name=Test%20Product&code=TP001&barcode=1234567890123&pinyin="
                                      << none << QByteArray();
        *row("Sku", "getAllProducts") << QByteArray("GET") << "/v1/sku/products"
                                      << "page_index=0&page_size=10&name=Test%20Product&code=TP001&barcode=1234567890123&pinyin="
                                      << none << QByteArray();
        *row("Sku", "addProduct") << QByteArray("POST") << "/v1/sku/product" << q << json
                                  << QByteArray("{\"barcode\":\"1234567890123\",\"code\":\"TP001\",\"custom\":\"note\",\"imgUrl\":\"\","
                                                "\"kindId\":1,\"name\":\"Test Product\",\"sort\":0,\"tag\":\"tag\",\"unitPrice\":12.34,"
                                                "\"unitType\":\"kg\"}");
        *row("Sku", "updateProduct") << QByteArray("PUT") << "/v1/sku/product" << q << json
                                     << QByteArray("{\"barcode\":\"1234567890123\",\"code\":\"TP001\",\"custom\":\"note\",\"id\":1,"
                                                   "\"imgUrl\":\"\",\"name\":\"Test Product updated\",\"sort\":0,\"unitPrice\":12.34,"
                                                   "\"unitType\":\"kg\"}");
        *row("Sku", "deleteProduct") << QByteArray("DELETE") << "/v1/sku/product/1" << q << text << QByteArray();
        *row("Sku", "getInventory") << QByteArray("GET") << "/v1/sku/inventory/1" << q << none << QByteArray();
        *row("Sku", "getInventoryList") << QByteArray("GET") << "/v1/sku/inventorys"
                                        << "page_index=0&page_size=10&product_name=Test%20Product&pinyin=" << none << QByteArray();
        *row("Sku", "createInventory") << QByteArray("POST") << "/v1/sku/inventory" << q << form
                                       << QByteArray("Custom=note&ProductId=1&Quantity=1");
        *row("Sku", "updateInventory") << QByteArray("PUT") << "/v1/sku/product" << q << json
                                       << QByteArray("{\"custom\":\"note\",\"productId\":1}");
        *row("Sku", "deleteInventory") << QByteArray("DELETE") << "/v1/sku/inventory/1" << q << text << QByteArray();
        *row("Sku", "addInventory") << QByteArray("POST") << "/v1/sku/add_inventory" << q << form
                                    << QByteArray("ProductId=1&Quantity=1");
        *row("Sku", "subInventory") << QByteArray("POST") << "/v1/sku/sub_inventory" << q << form
                                    << QByteArray("ProductId=1&Quantity=1");
        *row("Sku", "adjInventory") << QByteArray("POST") << "/v1/sku/adj_inventory" << q << json
                                    << QByteArray("{\"productId\":1,\"quantity\":1}");
    }

    // Presses the row's button and compares the recorded request with the row. For Admin.getRoles
    // that is a GET of /v1/admin/roles with the query page_index=0&page_size=10, no content type
    // and no body. Queries are compared in their encoded form, so "/demo" is expected as %2Fdemo.
    void buttons()
    {
        QFETCH(QString, label);
        QFETCH(QString, name);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QString, query);
        QFETCH(QByteArray, kind);
        QFETCH(QByteArray, body);
        QVERIFY(press(label, name));
        QCOMPARE(status(), QStringLiteral("%1.%2 ✅").arg(label, name));
        // press emptied the list before the click, so a size of 1 also shows that the call did not
        // send a second request, such as a retry.
        QCOMPARE(m_server->requests.size(), 1);
        const RecordedRequest r = m_server->requests.first();
        QCOMPARE(r.method, method);
        QCOMPARE(r.path, path);
        QCOMPARE(r.query, query);
        if (kind.isEmpty())
            QCOMPARE(r.contentType, QByteArray());
        else
            QVERIFY2(r.contentType.startsWith(kind), r.contentType.constData());
        QCOMPARE(r.body, body);
        QCOMPARE(r.authorization, QByteArray()); // the window starts without a token
        // Every reply is {"Code":0}; collecting all products finds no records in it.
        QCOMPARE(result(), name == QStringLiteral("getAllProducts") ? QStringLiteral("[]")
                                                                     : QStringLiteral("{\n  \"Code\": 0\n}"));
    }

    void sendSmsAsksTheTimeFirst()
    {
        // The call takes the server's time before it asks for the code, so the time path gets a
        // bare number as its reply in place of the default one. Two requests in a fixed order keep
        // this button out of the buttons table.
        m_server->setReply(QStringLiteral("/v1/time"), 200, "1700000000");
        QVERIFY(press(QStringLiteral("User"), QStringLiteral("sendSms")));
        QCOMPARE(status(), QStringLiteral("User.sendSms ✅"));
        QCOMPARE(m_server->requests.size(), 2);
        QCOMPARE(m_server->requests[0].path, QStringLiteral("/v1/time"));
        QCOMPARE(m_server->requests[1].path, QStringLiteral("/v1/phone_code"));
        const QJsonObject body = QJsonDocument::fromJson(m_server->requests[1].body).object();
        QCOMPARE(body.value(QStringLiteral("phoneNumber")).toString(), QStringLiteral("13800138000"));
        // Only the length of the signature is compared, not its value.
        QCOMPARE(body.value(QStringLiteral("sign")).toString().size(), 64);
    }

    // A phone number that is not 11 characters long: nothing is sent and nothing is shown.
    void sendSmsWithoutAValue()
    {
        m_window->setProperty("loginPhone", QStringLiteral("123"));
        // Planted so that the empty result below shows that the call cleared the text, and not
        // merely that nothing had been written yet.
        m_window->setProperty("lastResultText", QStringLiteral("old"));
        QVERIFY(press(QStringLiteral("User"), QStringLiteral("sendSms"), false));
        QCOMPARE(status(), QStringLiteral("User.sendSms ✅"));
        QCOMPARE(result(), QString());
        QVERIFY(m_server->requests.isEmpty());
    }

    // With the default role 1 the menu list is answered without asking the server. The next test
    // covers the same button with role 2, which does send a request.
    void callsThatSendNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("getMyMenuList with role 1") << QStringLiteral("getMyMenuList");
        QTest::newRow("getMyButtonList") << QStringLiteral("getMyButtonList");
    }

    void callsThatSendNothing()
    {
        QFETCH(QString, name);
        QVERIFY(press(QStringLiteral("Admin"), name, false));
        QCOMPARE(status(), QStringLiteral("Admin.%1 ✅").arg(name));
        QCOMPARE(result(), QStringLiteral("[]"));
        QVERIFY(m_server->requests.isEmpty());
    }

    void menuListOfAnotherRoleAsksTheRole()
    {
        m_window->setProperty("roleId", 2);
        // The role's routes travel as Base64 of a JSON text: ["/home"] becomes WyIvaG9tZSJd inside
        // the reply. The result must show the decoded list, indented, and not the encoded string.
        m_server->setReply(QStringLiteral("/v1/admin/role/2"), 200,
                           "{\"routes\":\"" + QByteArray("[\"/home\"]").toBase64() + "\"}");
        QVERIFY(press(QStringLiteral("Admin"), QStringLiteral("getMyMenuList")));
        QCOMPARE(m_server->requests.size(), 1);
        QCOMPARE(m_server->requests.first().path, QStringLiteral("/v1/admin/role/2"));
        QCOMPARE(result(), QStringLiteral("[\n  \"/home\"\n]"));
    }

    // An empty token column means that the window must not take over anything from the reply. The
    // rows show that both spellings are read, that an empty Token falls through to token, and that
    // a number is not accepted as a token.
    void signInFollowUp_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("token");
        QTest::newRow("Token") << QByteArray("{\"Token\":\"tok-Abc123\",\"NickName\":\"演示\"}") << QStringLiteral("tok-Abc123");
        QTest::newRow("token") << QByteArray("{\"token\":\"tok-low456\"}") << QStringLiteral("tok-low456");
        QTest::newRow("empty Token, token") << QByteArray("{\"Token\":\"\",\"token\":\"tok-second789\"}")
                                            << QStringLiteral("tok-second789");
        QTest::newRow("no token") << QByteArray("{\"Code\":0}") << QString();
        QTest::newRow("a number") << QByteArray("{\"Token\":12345}") << QString();
    }

    // A sign-in reply with a token is followed by a new configuration, so the status ends at
    // "Configured". Without one it stays at the sign-in's own mark and the token property stays
    // empty.
    void signInFollowUp()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, token);
        m_server->setReply(QStringLiteral("/v1/session"), 200, reply);
        QVERIFY(press(QStringLiteral("User"), QStringLiteral("signIn")));
        if (token.isEmpty()) {
            QCOMPARE(status(), QStringLiteral("User.signIn ✅"));
            QCOMPARE(m_window->property("token").toString(), QString());
            return;
        }
        // press may already have returned on the sign-in's mark, so the follow-up is waited for
        // here before the token is read.
        QTRY_COMPARE(status(), QStringLiteral("Configured"));
        QCOMPARE(m_window->property("token").toString(), token);
        QCOMPARE(find(QStringLiteral("field_token"))->property("text").toString(), token);
        // The result keeps the key and shows its value as ***, so the reader can see that a token
        // came without seeing it.
        QVERIFY2(result().contains(QStringLiteral("\"***\"")), qPrintable(result()));
        QVERIFY(!result().contains(token));
        QVERIFY(press(QStringLiteral("User"), QStringLiteral("getProfile")));
        // The next call shows that the token reached the request layer and not just the window's
        // field. press cleared the list, so first() is the getProfile request and not the sign-in.
        QCOMPARE(m_server->requests.first().authorization, ("Bearer " + token).toLatin1());
        // Neither the page's lines nor the client's own request log show it.
        QVERIFY(consoleContains(QStringLiteral("[ApiTest] configured:")));
        QVERIFY(consoleContains(QStringLiteral("\"token\":\"***\"")));
        // Checked after getProfile, so the recorded lines also cover a request that carried the
        // token in its header.
        QVERIFY(!consoleContains(token));
    }

    void failedSignInChangesNothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("401") << 401;
        QTest::newRow("500") << 500;
    }

    // The error replies carry a token on purpose: it must be neither taken over nor shown, while
    // the rest of the reply stays readable.
    void failedSignInChangesNothing()
    {
        QFETCH(int, status);
        m_server->setReply(QStringLiteral("/v1/session"), status, "{\"Code\":401001,\"Token\":\"tok-nope\"}");
        QVERIFY(press(QStringLiteral("User"), QStringLiteral("signIn")));
        // The fetched status variable hides the method of the same name, hence this->.
        QCOMPARE(this->status(), QStringLiteral("User.signIn ❌"));
        QCOMPARE(m_window->property("token").toString(), QString());
        // The window and the request layer each hold a token, so both are checked.
        QCOMPARE(eval(QStringLiteral("Api.request._config.token")).toString(), QString());
        // Nor does the token of the error reply show, in its body text either.
        QVERIFY2(!result().contains(QStringLiteral("tok-nope")), qPrintable(result()));
        const QJsonObject shown = QJsonDocument::fromJson(result().toUtf8()).object();
        QCOMPARE(shown.value(QStringLiteral("status")).toInt(), status);
        // A failure is shown as a JSON object whose result is the reply's body as a string. That
        // body is JSON itself, so it is parsed a second time; its Code shows that masking left the
        // other values alone.
        QCOMPARE(QJsonDocument::fromJson(shown.value(QStringLiteral("result")).toString().toUtf8()).object()
                     .value(QStringLiteral("Code")).toInt(), 401001);
        QVERIFY(!consoleContains(QStringLiteral("tok-nope")));
    }

    // The reply has both spellings at three places: the top level, a nested object and an object
    // inside a list. token_type must keep its value, which shows that the whole key is matched and
    // not just its beginning.
    void tokensMaskedAtAnyDepth()
    {
        m_server->setReply(QStringLiteral("/v1/profile"), 200,
                           "{\"Token\":\"tok-top\",\"Data\":{\"token\":\"tok-inner\",\"List\":[{\"Token\":\"tok-deep\",\"Name\":\"n\"}]},"
                           "\"token_type\":\"bearer\"}");
        QVERIFY(press(QStringLiteral("User"), QStringLiteral("getProfile")));
        const QJsonObject shown = QJsonDocument::fromJson(result().toUtf8()).object();
        QCOMPARE(shown.value(QStringLiteral("Token")).toString(), QStringLiteral("***"));
        QCOMPARE(shown.value(QStringLiteral("Data")).toObject().value(QStringLiteral("token")).toString(), QStringLiteral("***"));
        QCOMPARE(shown.value(QStringLiteral("Data")).toObject().value(QStringLiteral("List")).toArray().first().toObject()
                     .value(QStringLiteral("Token")).toString(),
                 QStringLiteral("***"));
        QCOMPARE(shown.value(QStringLiteral("token_type")).toString(), QStringLiteral("bearer"));
        for (const char *secret : {"tok-top", "tok-inner", "tok-deep"})
            QVERIFY2(!consoleContains(QString::fromLatin1(secret)), secret);
    }

    // One body is JSON and the other is not, since an error reply must be shown in either case.
    void failures_data()
    {
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("shownStatus");
        QTest::newRow("500") << 500 << QByteArray("{\"Code\":500100,\"Msg\":\"boom\"}") << 500;
        QTest::newRow("404 text") << 404 << QByteArray("not here") << 404;
    }

    void failures()
    {
        QFETCH(int, httpStatus);
        QFETCH(QByteArray, body);
        QFETCH(int, shownStatus);
        // Both bodies go out as text/plain, so the JSON one must also come through as text,
        // unchanged.
        m_server->setReply(QStringLiteral("/v1/profile"), httpStatus, body, "text/plain");
        QVERIFY(press(QStringLiteral("User"), QStringLiteral("getProfile")));
        QCOMPARE(status(), QStringLiteral("User.getProfile ❌"));
        const QJsonObject shown = QJsonDocument::fromJson(result().toUtf8()).object();
        QCOMPARE(shown.value(QStringLiteral("status")).toInt(), shownStatus);
        QCOMPARE(shown.value(QStringLiteral("result")).toString(), QString::fromUtf8(body));
        QVERIFY(!shown.value(QStringLiteral("errorString")).toString().isEmpty());
        // Asks only that the key is there, because its value depends on whether the body could be
        // parsed.
        QVERIFY(shown.contains(QStringLiteral("parsed")));
        QVERIFY(consoleContains(QStringLiteral("[ApiTest] <<< User.getProfile ERROR")));
    }

    void refusedConnection()
    {
        // Listening makes the system hand out a free port, and closing leaves nobody behind it, so
        // a connection to that port is refused without the number being fixed in the test.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        m_window->setProperty("baseUrl", QStringLiteral("http://127.0.0.1:%1/v1").arg(port));
        // As in init, the new address takes effect through the apply button, so it must be pressed
        // before the call.
        QVERIFY(QMetaObject::invokeMethod(find(QStringLiteral("applyButton")), "clicked"));
        QVERIFY(press(QStringLiteral("User"), QStringLiteral("getProfile")));
        QCOMPARE(status(), QStringLiteral("User.getProfile ❌"));
        const QJsonObject shown = QJsonDocument::fromJson(result().toUtf8()).object();
        // No HTTP reply came, so there is no status code to show and 0 stands in its place.
        QCOMPARE(shown.value(QStringLiteral("status")).toInt(), 0);
        QVERIFY(!shown.value(QStringLiteral("errorString")).toString().isEmpty());
    }

    // A reply with status 200 counts as a success even if it is not JSON. Its text is shown with
    // the tags in it and without the indenting that JSON replies get.
    void nonJsonReplyShownAsItIs()
    {
        m_server->setReply(QStringLiteral("/v1/time"), 200, "plain <b>text</b>", "text/html");
        QVERIFY(press(QStringLiteral("User"), QStringLiteral("serverTime")));
        QCOMPARE(status(), QStringLiteral("User.serverTime ✅"));
        QCOMPARE(result(), QStringLiteral("plain <b>text</b>"));
    }

    void contextNotSet()
    {
        // Replaces the engine with one that does not load the context document, so the window is
        // its one root object and nothing sets the request context.
        m_engine.reset();
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        m_engine->loadData("import Kelmor\nApiTest {}\n");
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constLast());
        QVERIFY(m_window);
        // Drops the lines that init and the loading have written, so the message searched for
        // below must come from the press.
        g_messages.clear();
        QVERIFY(press(QStringLiteral("User"), QStringLiteral("getProfile"), false));
        QCOMPARE(status(), QStringLiteral("User.getProfile ❌"));
        const QJsonObject shown = QJsonDocument::fromJson(result().toUtf8()).object();
        // The call is turned down before anything is sent: -1 sets this apart from the 0 of a
        // refused connection.
        QCOMPARE(shown.value(QStringLiteral("status")).toInt(), -1);
        QCOMPARE(shown.value(QStringLiteral("errorString")).toString(), QStringLiteral("Request context not initialized"));
        // A missing key would give an undefined value, for which isNull() is false, so this also
        // requires that parsed is present.
        QVERIFY(shown.value(QStringLiteral("parsed")).isNull());
        QVERIFY(consoleContains(QStringLiteral("Request context not initialized. Call Api.setContext() before requests.")));
        QVERIFY(m_server->requests.isEmpty());
    }

    // Goes through the three states of the two path fields: none filled disables both buttons, an
    // image path enables both, and a video path alone enables just the video button.
    void uploads()
    {
        QObject *img = find(QStringLiteral("call_Upload_uploadImg"));
        QObject *video = find(QStringLiteral("call_Upload_uploadVideo"));
        QVERIFY(!img->property("enabled").toBool());
        QVERIFY(!video->property("enabled").toBool());

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("photo.png"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("PNGDATA");
        // Closing writes out the buffered bytes, so the window finds the full content when it
        // reads the file by its path.
        f.close();
        find(QStringLiteral("field_uploadFilePath"))->setProperty("text", file);
        // The text is set on the field, not on the window, so this shows that the window's
        // property follows the field.
        QCOMPARE(m_window->property("uploadFilePath").toString(), file);
        QVERIFY(img->property("enabled").toBool());
        QVERIFY(video->property("enabled").toBool());

        const struct { const char *name; const char *path; } cases[] = {
            {"uploadImg", "/v1/upload/img"},
            {"uploadVideo", "/v1/upload/video"}, // with only an image path, the image goes
        };
        for (const auto &c : cases) {
            QVERIFY(press(QStringLiteral("Upload"), QString::fromLatin1(c.name)));
            QCOMPARE(m_server->requests.size(), 1);
            const RecordedRequest r = m_server->requests.first();
            QCOMPARE(r.method, QByteArray("POST"));
            QCOMPARE(r.path, QString::fromLatin1(c.path));
            QVERIFY2(r.contentType.startsWith("multipart/form-data"), r.contentType.constData());
            // The form must have a tag part with the value "test" after its header and a file part
            // with the file's bytes after its header. The file part names photo.png alone, without
            // the directory.
            const int tag = r.body.indexOf("name=\"tag\"");
            const int part = r.body.indexOf("name=\"file\"; filename=\"photo.png\"");
            QVERIFY(tag >= 0);
            QVERIFY(r.body.indexOf("test", tag) > tag);
            QVERIFY(part >= 0);
            QVERIFY(r.body.indexOf("PNGDATA") > part);
        }

        // With the image path emptied, both buttons must go back to disabled, so the video
        // button's state below comes from the video path.
        find(QStringLiteral("field_uploadFilePath"))->setProperty("text", QString());
        QVERIFY(!img->property("enabled").toBool());
        QVERIFY(!video->property("enabled").toBool());
        const QString clip = dir.filePath(QStringLiteral("clip.mp4"));
        QFile v(clip);
        QVERIFY(v.open(QIODevice::WriteOnly));
        v.write("MP4DATA");
        v.close();
        find(QStringLiteral("field_uploadVideoPath"))->setProperty("text", clip);
        QVERIFY(!img->property("enabled").toBool());
        QVERIFY(video->property("enabled").toBool());
        QVERIFY(press(QStringLiteral("Upload"), QStringLiteral("uploadVideo")));
        QVERIFY(m_server->requests.first().body.contains("filename=\"clip.mp4\""));
    }

    // Each name serves twice, as the window's property and as the end of the spin box's object
    // name: tenantId belongs to spin_tenantId. The second column is the lowest value the box
    // allows, 1 for the first three and pageSize, and 0 for the others.
    void spinBoxesStopAt99_data()
    {
        QTest::addColumn<QString>("prop");
        QTest::addColumn<int>("from");
        for (const char *p : {"tenantId", "roleId", "userId"})
            QTest::newRow(p) << QString::fromLatin1(p) << 1;
        QTest::newRow("pageIndex") << QStringLiteral("pageIndex") << 0;
        QTest::newRow("pageSize") << QStringLiteral("pageSize") << 1;
        for (const char *p : {"skuKindId", "skuCategoryId", "skuParentCategoryId", "skuSortOrder", "skuProductId",
                              "skuInventoryId", "skuQuantity"})
            QTest::newRow(p) << QString::fromLatin1(p) << 0;
    }

    void spinBoxesStopAt99()
    {
        QFETCH(QString, prop);
        QFETCH(int, from);
        QObject *spin = find(QStringLiteral("spin_") + prop);
        QVERIFY(spin);
        QCOMPARE(spin->property("from").toInt(), from);
        QCOMPARE(spin->property("to").toInt(), 99);
        QCOMPARE(spin->property("value").toInt(), m_window->property(qPrintable(prop)).toInt());
        // Starts one below the limit: a step takes 98 to 99, and the second step further down must
        // leave it at 99.
        spin->setProperty("value", 98);
        QVERIFY(QMetaObject::invokeMethod(spin, "increase"));
        // A spin box emits valueModified when the user changes it, not when increase() is called
        // from code. The signal is therefore sent by hand, so that the window takes over the new
        // value.
        QVERIFY(QMetaObject::invokeMethod(spin, "valueModified"));
        QCOMPARE(m_window->property(qPrintable(prop)).toInt(), 99);
        QVERIFY(QMetaObject::invokeMethod(spin, "increase"));
        QCOMPARE(spin->property("value").toInt(), 99);
        // Setting the value directly is held to the same limit: 500 becomes 99.
        spin->setProperty("value", 500);
        QCOMPARE(spin->property("value").toInt(), 99);
    }

    void priceField_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("unitPrice");
        QTest::newRow("two decimals") << QStringLiteral("9.99") << QByteArray("\"unitPrice\":9.99");
        QTest::newRow("whole number") << QStringLiteral("7") << QByteArray("\"unitPrice\":7");
        // Not a number, as the field gives it; JSON has no such number, so the client writes null.
        QTest::newRow("empty") << QString() << QByteArray("\"unitPrice\":null");
    }

    // Follows the price from the field's text through the window's number to the request: "9.99"
    // becomes the number 9.99, and the body of addProduct then has "unitPrice":9.99.
    void priceField()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, unitPrice);
        QObject *field = find(QStringLiteral("field_skuUnitPrice"));
        QCOMPARE(field->property("text").toString(), QStringLiteral("12.34"));
        field->setProperty("text", text);
        const double price = m_window->property("skuUnitPrice").toDouble();
        // NaN is not equal to itself, so the empty field needs isnan rather than a comparison.
        if (text.isEmpty())
            QVERIFY(std::isnan(price));
        else
            QCOMPARE(price, text.toDouble());
        QVERIFY(press(QStringLiteral("Sku"), QStringLiteral("addProduct")));
        QVERIFY2(m_server->requests.first().body.contains(unitPrice), m_server->requests.first().body.constData());
    }

    // Reads the limits off the validator object itself instead of typing into the field: prices
    // from 0 to 100000 with at most two decimals.
    void priceValidator()
    {
        QObject *field = find(QStringLiteral("field_skuUnitPrice"));
        QObject *validator = field->property("validator").value<QObject *>();
        QVERIFY(validator);
        QCOMPARE(validator->property("bottom").toDouble(), 0.0);
        QCOMPARE(validator->property("top").toDouble(), 100000.0);
        QCOMPARE(validator->property("decimals").toInt(), 2);
    }
};

// Supplies main with the application object that the windows need, then runs the private slots in
// the order of their declaration. The moc file is included below because a class with Q_OBJECT is
// declared in this source file and not in a header.
QTEST_MAIN(TestApiWindow)
#include "tst_apiwindow.moc"
