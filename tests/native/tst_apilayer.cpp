// The script API layer end to end: each endpoint function is called through the real QML
// engine and the real HTTP client, and a recording server on 127.0.0.1 shows what went
// out on the wire.
#include "ApiTestSupport.h"
#include "TestSupport.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using ApiTestSupport::BackendProcess;
using ApiTestSupport::RecordedRequest;
using ApiTestSupport::RecordingServer;
using ApiTestSupport::ScriptHarness;

namespace {

// The form in which passwords must leave the client: the MD5 of the UTF-8 text in upper-case
// hexadecimal. Bodies are compared byte for byte, so the case matters.
QString md5Upper(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}

// Lower-case hexadecimal, as the text message signature is compared with it exactly.
QString sha256(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Turns text into a quoted script literal, ready to be put into an expression without further
// quotes. A JSON document needs an array or object at its root, so the text is wrapped in an array
// and the two brackets are cut off: a"b becomes ["a\"b"] and then "a\"b".
QString jsText(const QString &s)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

} // namespace

// Every test row gets a new server and a new script engine from init(). Tests run one script
// expression with call(), then look at two sides: what the promise settled to, held by the
// harness, and what reached the server.
class TestApiLayer : public QObject
{
    Q_OBJECT

private:
    // Declared before the harness, so that it is also destroyed after it.
    std::unique_ptr<RecordingServer> m_server;
    std::unique_ptr<ScriptHarness> m_js;

    // Both values go through jsText(), so they may hold quotes. An empty token means that requests
    // carry no Authorization header.
    void configure(const QString &baseUrl, const QString &token)
    {
        // Passing both texts to one arg() call keeps a "%2" inside the first from being replaced.
        m_js->eval(QStringLiteral("Api.configure({ baseUrl: %1, token: %2 })").arg(jsText(baseUrl), jsText(token)));
    }

    // Runs an expression that yields a promise and waits for it. True means only that it settled:
    // a rejection counts too, so callers check rejected() as well. The recorded requests are
    // cleared first, so later counts belong to this call alone.
    bool call(const QString &expression)
    {
        m_server->requests.clear();
        return m_js->await(expression);
    }

private slots:
    void init()
    {
        m_server = std::make_unique<RecordingServer>();
        QVERIFY(m_server->port() != 0);
        m_js = std::make_unique<ScriptHarness>();
        // A harness whose document did not load would make every later check fail for a misleading
        // reason, so its own error text is shown here.
        QVERIFY2(m_js->isValid(), qPrintable(m_js->errors()));
        // Requests are refused until the script API has its context; contextMissing() covers that
        // case.
        m_js->eval(QStringLiteral("root.useContext()"));
        QVERIFY2(m_js->errors().isEmpty(), qPrintable(m_js->errors()));
        configure(m_server->baseUrl(), QStringLiteral("tok-123"));
    }

    void cleanup()
    {
        // Reverse order of init(): the script side goes while the server it talks to still exists.
        m_js.reset();
        m_server.reset();
    }

    // Every endpoint function: method, path, query in its listed order, body kind and fields.
    void endpoints_data()
    {
        QTest::addColumn<QString>("expression");
        // Plain literals in a row arrive as QString, so cells of the QByteArray columns need an
        // explicit QByteArray. A cell of the wrong type stops the test when it is fetched.
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("query");
        // The start of the expected Content-Type; empty means that the header must be absent.
        QTest::addColumn<QByteArray>("kind");
        // Compared byte for byte. JSON and form fields are expected in alphabetical order, not in
        // the order of the script call: signIn passes phoneNumber first, yet password leads the
        // body.
        QTest::addColumn<QByteArray>("body");

        const QByteArray none;
        const QByteArray json = "application/json";
        const QByteArray form = "application/x-www-form-urlencoded";
        // What a DELETE without data is expected to send, together with an empty body.
        const QByteArray text = "text/plain";
        const QString noQuery;

        // user
        QTest::newRow("signIn") << "Api.user.signIn(root, { phoneNumber: '13800138000', password: 'secret' })"
                                << QByteArray("POST") << "/v1/session" << noQuery << json
                                << ("{\"password\":\"" + md5Upper("secret").toLatin1() + "\",\"phoneNumber\":\"13800138000\"}");
        // An empty password is hashed like any other and does not go out as an empty field.
        QTest::newRow("signIn, empty password") << "Api.user.signIn(root, { phoneNumber: '13800138000', password: '' })"
                                << QByteArray("POST") << "/v1/session" << noQuery << json
                                << ("{\"password\":\"" + md5Upper("").toLatin1() + "\",\"phoneNumber\":\"13800138000\"}");
        QTest::newRow("signOut") << "Api.user.signOut(root)" << QByteArray("DELETE") << "/v1/session" << noQuery << text << QByteArray();
        QTest::newRow("getProfile") << "Api.user.getProfile(root)" << QByteArray("GET") << "/v1/profile" << noQuery << none << QByteArray();
        QTest::newRow("serverTime") << "Api.user.serverTime(root)" << QByteArray("GET") << "/v1/time" << noQuery << none << QByteArray();
        QTest::newRow("changePassword") << "Api.user.changePassword(root, '13800138000', 'pw', '1234')"
                                        << QByteArray("PATCH") << "/v1/user/password" << noQuery << json
                                        << ("{\"password\":\"" + md5Upper("pw").toLatin1() + "\",\"phoneCode\":\"1234\",\"phoneNumber\":\"13800138000\"}");
        // admin
        QTest::newRow("createRole") << "Api.admin.createRole(root, { name: 'r', desc: 'd' })" << QByteArray("POST") << "/v1/admin/role" << noQuery << json << QByteArray("{\"desc\":\"d\",\"name\":\"r\"}");
        // Without a parameter the body is still a JSON object, not an empty text.
        QTest::newRow("createRole, no param") << "Api.admin.createRole(root)" << QByteArray("POST") << "/v1/admin/role" << noQuery << json << QByteArray("{}");
        QTest::newRow("getRole") << "Api.admin.getRole(root, 5)" << QByteArray("GET") << "/v1/admin/role/5" << noQuery << none << QByteArray();
        QTest::newRow("getRoles") << "Api.admin.getRoles(root, 0, 20)" << QByteArray("GET") << "/v1/admin/roles" << "page_index=0&page_size=20" << none << QByteArray();
        QTest::newRow("putRole") << "Api.admin.putRole(root, 5, 'n', 'd', 'r')" << QByteArray("PUT") << "/v1/admin/role/5" << noQuery << json << QByteArray("{\"desc\":\"d\",\"name\":\"n\",\"routes\":\"r\"}");
        QTest::newRow("deleteRole") << "Api.admin.deleteRole(root, 5)" << QByteArray("DELETE") << "/v1/admin/role/5" << noQuery << text << QByteArray();
        // Text outside ASCII goes out as percent-encoded UTF-8: the one character of the name
        // takes three bytes, E7 8E 8B.
        QTest::newRow("getLogs") << "Api.admin.getLogs(root, 1, 10, '2026-01-01', '2026-01-31', '王')" << QByteArray("GET") << "/v1/admin/logs"
                                 << "page_index=1&page_size=10&start_at=2026-01-01&end_at=2026-01-31&user_name=%E7%8E%8B" << none << QByteArray();
        // Uses the same address as getRole; the difference lies in how the reply is read, which
        // menuRoutes() checks.
        QTest::newRow("getMyMenuList") << "Api.admin.getMyMenuList(root, 7)" << QByteArray("GET") << "/v1/admin/role/7" << noQuery << none << QByteArray();
        // The page argument counts from one here and goes out counted from zero: 1 becomes
        // pageIndex=0. The paging names are also in camel case, unlike page_index elsewhere.
        QTest::newRow("getUserList") << "Api.admin.getUserList(root, 3, 1, 20)" << QByteArray("GET") << "/v1/admin/users" << "tenant_id=3&pageIndex=0&pageSize=20" << none << QByteArray();
        // A query given by the caller replaces the built one as a whole; tenant and paging are not
        // merged in.
        QTest::newRow("getUserList, caller query") << "Api.admin.getUserList(root, 3, 1, 20, { query: { q: 'x' } })" << QByteArray("GET") << "/v1/admin/users" << "q=x" << none << QByteArray();
        // The undefined argument leaves no field in the body, so a caller can change some values
        // and leave others alone.
        QTest::newRow("putUserProfile") << "Api.admin.putUserProfile(root, 9, true, undefined, 'http://a/b.png', 2)" << QByteArray("PUT") << "/v1/admin/profile" << noQuery << json
                                        << QByteArray("{\"avatarUrl\":\"http://a/b.png\",\"disable\":true,\"roleId\":2,\"userId\":9}");
        QTest::newRow("resetUserPassword") << "Api.admin.resetUserPassword(root, 9)" << QByteArray("PUT") << "/v1/admin/reset_password/9" << noQuery << json << QByteArray("{}");
        // An empty text, unlike undefined, is sent as a field.
        QTest::newRow("addUser") << "Api.admin.addUser(root, '13800000001', '小王', '', 2)" << QByteArray("POST") << "/v1/admin/user" << noQuery << json
                                 << QByteArray("{\"avatarUrl\":\"\",\"nickName\":\"小王\",\"phoneNumber\":\"13800000001\",\"roleId\":2}");
        // Shares the profile address with putUserProfile but sends just the user and the flag.
        QTest::newRow("changeUserStatus") << "Api.admin.changeUserStatus(root, 9, false)" << QByteArray("PUT") << "/v1/admin/profile" << noQuery << json << QByteArray("{\"disable\":false,\"userId\":9}");
        // The tenant is part of the path and is 1 when the caller gives none.
        QTest::newRow("getConfig, default tenant") << "Api.admin.getConfig(root, 'theme')" << QByteArray("GET") << "/v1/setting/1/theme" << noQuery << none << QByteArray();
        // The object becomes the whole body; key and tenant appear in the path only.
        QTest::newRow("updateConfig") << "Api.admin.updateConfig(root, 'theme', { color: 'red' }, 2)" << QByteArray("PUT") << "/v1/setting/2/theme" << noQuery << json << QByteArray("{\"color\":\"red\"}");
        QTest::newRow("getSystemDict") << "Api.admin.getSystemDict(root)" << QByteArray("GET") << "/v1/admin/system_dict" << noQuery << none << QByteArray();
        // Filters left out are still sent, with empty values.
        QTest::newRow("getPermissionList") << "Api.admin.getPermissionList(root, 0, 10)" << QByteArray("GET") << "/v1/admin/permissions" << "page_index=0&page_size=10&api=&role_name=" << none << QByteArray();
        QTest::newRow("addPermission") << "Api.admin.addPermission(root, 2, '/sku/products', 'GET')" << QByteArray("POST") << "/v1/admin/permission" << noQuery << json
                                       << QByteArray("{\"api\":\"/sku/products\",\"method\":\"GET\",\"roleId\":2}");
        // The one DELETE in this table with a JSON body, since role, address and method together
        // name the entry.
        QTest::newRow("deletePermission") << "Api.admin.deletePermission(root, 2, '/x', 'GET')" << QByteArray("DELETE") << "/v1/admin/permissions" << noQuery << json
                                          << QByteArray("{\"api\":\"/x\",\"method\":\"GET\",\"roleId\":2}");
        // sku
        QTest::newRow("getInventoryLogs") << "Api.sku.getInventoryLogs(root, 0, 20, 'a', 'b', '牛肉')" << QByteArray("GET") << "/v1/sku/inventory_logs"
                                          << "page_index=0&page_size=20&start_at=a&end_at=b&product_name=%E7%89%9B%E8%82%89" << none << QByteArray();
        QTest::newRow("getCategory") << "Api.sku.getCategory(root, 3)" << QByteArray("GET") << "/v1/sku/category/3" << noQuery << none << QByteArray();
        // The omitted kind goes out as 0, the omitted name as an empty value.
        QTest::newRow("getCategoryList") << "Api.sku.getCategoryList(root, 0, 20)" << QByteArray("GET") << "/v1/sku/categorys" << "page_index=0&page_size=20&name=&kind_id=0" << none << QByteArray();
        // Shows the defaults: no picture, parent 0 and sort 0.
        QTest::newRow("addCategory") << "Api.sku.addCategory(root, 1, '水果')" << QByteArray("POST") << "/v1/sku/category" << noQuery << json
                                     << QByteArray("{\"imgUrl\":\"\",\"kindId\":1,\"name\":\"水果\",\"parentId\":0,\"sort\":0}");
        QTest::newRow("updateCategory") << "Api.sku.updateCategory(root, 3, 0, '蔬菜', 'u', 2)" << QByteArray("PUT") << "/v1/sku/category" << noQuery << json
                                        << QByteArray("{\"id\":3,\"imgUrl\":\"u\",\"name\":\"蔬菜\",\"parentId\":0,\"sort\":2}");
        QTest::newRow("deleteCategory") << "Api.sku.deleteCategory(root, 4)" << QByteArray("DELETE") << "/v1/sku/category/4" << noQuery << text << QByteArray();
        QTest::newRow("getProduct") << "Api.sku.getProduct(root, 8)" << QByteArray("GET") << "/v1/sku/product/8" << noQuery << none << QByteArray();
        QTest::newRow("getProductList") << "Api.sku.getProductList(root, 0, 60, '牛肉')" << QByteArray("GET") << "/v1/sku/products"
                                        << "page_index=0&page_size=60&name=%E7%89%9B%E8%82%89&code=&barcode=&pinyin=" << none << QByteArray();
        // An ampersand inside a value must be encoded as %26; sent bare, it would end the value
        // and start another parameter.
        QTest::newRow("getProductList, pinyin with &") << "Api.sku.getProductList(root, 0, 60, '', '', '', 'A&B')" << QByteArray("GET") << "/v1/sku/products"
                                        << "page_index=0&page_size=60&name=&code=&barcode=&pinyin=A%26B" << none << QByteArray();
        // The page size defaults to 100. The reply here does not fill a page, so a single request
        // is enough.
        QTest::newRow("getAllProducts") << "Api.sku.getAllProducts(root, '', '', '', 'PG')" << QByteArray("GET") << "/v1/sku/products"
                                        << "page_index=0&page_size=100&name=&code=&barcode=&pinyin=PG" << none << QByteArray();
        QTest::newRow("addProduct") << "Api.sku.addProduct(root, 1, '苹果', '公斤', 9.8)" << QByteArray("POST") << "/v1/sku/product" << noQuery << json
                                    << QByteArray("{\"barcode\":\"\",\"code\":\"\",\"custom\":\"\",\"imgUrl\":\"\",\"kindId\":1,\"name\":\"苹果\",\"sort\":0,\"tag\":\"\",\"unitPrice\":9.8,\"unitType\":\"公斤\"}");
        QTest::newRow("updateProduct") << "Api.sku.updateProduct(root, { id: 8, name: '梨' })" << QByteArray("PUT") << "/v1/sku/product" << noQuery << json << QByteArray("{\"id\":8,\"name\":\"梨\"}");
        QTest::newRow("deleteProduct") << "Api.sku.deleteProduct(root, 8)" << QByteArray("DELETE") << "/v1/sku/product/8" << noQuery << text << QByteArray();
        QTest::newRow("getInventory") << "Api.sku.getInventory(root, 8)" << QByteArray("GET") << "/v1/sku/inventory/8" << noQuery << none << QByteArray();
        QTest::newRow("getInventoryList") << "Api.sku.getInventoryList(root, 1, 60, '', 'PG')" << QByteArray("GET") << "/v1/sku/inventorys"
                                          << "page_index=1&page_size=60&product_name=&pinyin=PG" << none << QByteArray();
        // A quantity of 0 must survive as a value and not be dropped as if it were missing.
        QTest::newRow("createInventory") << "Api.sku.createInventory(root, 12, 0)" << QByteArray("POST") << "/v1/sku/inventory" << noQuery << form << QByteArray("Custom=&ProductId=12&Quantity=0");
        QTest::newRow("updateInventory") << "Api.sku.updateInventory(root, 12, 'x')" << QByteArray("PUT") << "/v1/sku/product" << noQuery << json << QByteArray("{\"custom\":\"x\",\"productId\":12}");
        QTest::newRow("deleteInventory") << "Api.sku.deleteInventory(root, 12)" << QByteArray("DELETE") << "/v1/sku/inventory/12" << noQuery << text << QByteArray();
        QTest::newRow("addInventory") << "Api.sku.addInventory(root, 7, 1.25)" << QByteArray("POST") << "/v1/sku/add_inventory" << noQuery << form << QByteArray("ProductId=7&Quantity=1.25");
        // Quantities given as text go out unchanged: "0.50" keeps its last zero, which a
        // conversion to a number would lose.
        QTest::newRow("subInventory") << "Api.sku.subInventory(root, '7', '0.50')" << QByteArray("POST") << "/v1/sku/sub_inventory" << noQuery << form << QByteArray("ProductId=7&Quantity=0.50");
        // Unlike adding and subtracting, adjusting sends JSON, with field names that start in
        // lower case.
        QTest::newRow("adjInventory") << "Api.sku.adjInventory(root, 7, 2.5)" << QByteArray("POST") << "/v1/sku/adj_inventory" << noQuery << json << QByteArray("{\"productId\":7,\"quantity\":2.5}");
    }

    void endpoints()
    {
        QFETCH(QString, expression);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QString, query);
        QFETCH(QByteArray, kind);
        QFETCH(QByteArray, body);

        QVERIFY2(call(expression), qPrintable(m_js->errors()));
        // call() is also true for a rejected promise, so success needs a check of its own.
        QVERIFY2(!m_js->rejected(), qPrintable(m_js->outcomeJson()));
        // Exactly one request: no retry and no extra lookup. This also makes first() below valid.
        QCOMPARE(m_server->requests.size(), 1);
        const RecordedRequest r = m_server->requests.first();
        QCOMPARE(r.method, method);
        QCOMPARE(r.path, path);
        // The query is compared in its encoded form, so both the encoding and the parameter order
        // are checked.
        QCOMPARE(r.query, query);
        // A prefix is enough when a type is expected, because parameters such as a character set
        // may follow it.
        if (kind.isEmpty())
            QCOMPARE(r.contentType, QByteArray());
        else
            QVERIFY2(r.contentType.startsWith(kind), r.contentType.constData());
        QCOMPARE(r.body, body);
        // The configured token goes with every endpoint in the table, sign-in included.
        QCOMPARE(r.authorization, QByteArray("Bearer tok-123"));
    }

    void uploads_data()
    {
        // The name of the script function, put into the expression as code and therefore not
        // quoted.
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("path");
        QTest::newRow("uploadImg") << "uploadImg" << "/v1/upload/img";
        QTest::newRow("uploadVideo") << "uploadVideo" << "/v1/upload/video";
    }

    void uploads()
    {
        QFETCH(QString, function);
        QFETCH(QString, path);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("photo.png"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("PNGDATA");
        // Closing writes the buffered bytes out, so the upload finds the full content.
        f.close();
        // Only the path passes through jsText(), which also keeps backslashes in it intact.
        QVERIFY(call(QStringLiteral("Api.upload.%1(root, %2, { kind: 'p' })").arg(function, jsText(file))));
        QVERIFY2(!m_js->rejected(), qPrintable(m_js->outcomeJson()));
        QCOMPARE(m_server->requests.size(), 1);
        const RecordedRequest r = m_server->requests.first();
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.path, path);
        // The multipart boundary follows the type, so only the start can be compared.
        QVERIFY2(r.contentType.startsWith("multipart/form-data"), r.contentType.constData());
        // The positions prove the order of the parts: the extra field, then the file's header with
        // its base name, then the content. indexOf() gives -1 for a missing text, so requiring the
        // first to be at least 0 and each next one to be larger also proves that all three exist.
        const int field = r.body.indexOf("name=\"kind\"");
        const int fileField = r.body.indexOf("name=\"file\"; filename=\"photo.png\"");
        QVERIFY(field >= 0);
        QVERIFY(fileField > field);
        QVERIFY(r.body.indexOf("PNGDATA") > fileField);
    }

    // signIn must hash into a copy. If it wrote the hash back into the caller's object, a second
    // attempt with the same object would send the hash of a hash.
    void signInKeepsCallerObject()
    {
        m_js->eval(QStringLiteral("root.scratch = { phoneNumber: '13800138000', password: 'pw' }"));
        QVERIFY(call(QStringLiteral("Api.user.signIn(root, root.scratch)")));
        QCOMPARE(m_js->eval(QStringLiteral("root.scratch.password")).toString(), QStringLiteral("pw"));
        QVERIFY(call(QStringLiteral("Api.user.signIn(root, root.scratch)")));
        // Requests are cleared for each call, so this one belongs to the second sign-in.
        QVERIFY(m_server->requests.first().body.contains(md5Upper("pw").toLatin1()));
    }

    void sendSms_data()
    {
        QTest::addColumn<QString>("settingKey");
        // An empty value makes the test remove the setting, so that the script falls back on its
        // default key.
        QTest::newRow("built-in key") << QString();
        QTest::newRow("deployment key") << QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
    }

    // Follows the two-step exchange: the client asks for the server's time, then posts number,
    // time and a signature over both with the key. The row decides whether the key comes from the
    // settings or from the script's default.
    void sendSms()
    {
        QFETCH(QString, settingKey);
        if (settingKey.isEmpty())
            m_js->eval(QStringLiteral("SettingsStore.remove(Api.user.smsSignKeySetting)"));
        else
            m_js->eval(QStringLiteral("SettingsStore.setValue(Api.user.smsSignKeySetting, %1)").arg(jsText(settingKey)));
        // The default is read from the script, so this test holds no second copy of it.
        const QString key = settingKey.isEmpty() ? m_js->eval(QStringLiteral("Api.user.defaultSmsSignKey")).toString() : settingKey;
        QCOMPARE(key.size(), 64);
        // The time arrives as a bare number and must be usable without an enclosing object.
        m_server->setReply(QStringLiteral("/v1/time"), 200, "1700000000");
        QVERIFY(call(QStringLiteral("Api.user.sendSms(root, '13800138000')")));
        QVERIFY2(!m_js->rejected(), qPrintable(m_js->outcomeJson()));
        // The order counts: the time has to be known before the signature can be made.
        QCOMPARE(m_server->requests.size(), 2);
        QCOMPARE(m_server->requests[0].method, QByteArray("GET"));
        QCOMPARE(m_server->requests[0].path, QStringLiteral("/v1/time"));
        const RecordedRequest post = m_server->requests[1];
        QCOMPARE(post.method, QByteArray("POST"));
        QCOMPARE(post.path, QStringLiteral("/v1/phone_code"));
        const QJsonObject body = QJsonDocument::fromJson(post.body).object();
        QCOMPARE(body.value("phoneNumber").toString(), QStringLiteral("13800138000"));
        QCOMPARE(body.value("time").toInteger(), 1700000000);
        // The signed text is number, comma, time, comma, key, without blanks. The digest is
        // compared in lower case.
        QCOMPARE(body.value("sign").toString(), sha256(QStringLiteral("13800138000,1700000000,") + key));
        // Takes the key away again, so that it does not reach a later test through the settings.
        m_js->eval(QStringLiteral("SettingsStore.remove(Api.user.smsSignKeySetting)"));
    }

    // Calls that answer without asking the backend.
    void localAnswers_data()
    {
        QTest::addColumn<QString>("expression");
        // The settled value as text; "undefined" stands for a promise that resolved without a
        // value.
        QTest::addColumn<QString>("json");
        // Ten digits are one short of the eleven that the accepted numbers in this file have; the
        // call resolves quietly instead of failing.
        QTest::newRow("sendSms, 10 digits") << "Api.user.sendSms(root, '1380013800')" << "undefined";
        QTest::newRow("sendSms, no number") << "Api.user.sendSms(root)" << "undefined";
        // Role 1 gets an empty list at once, while role 7 in the endpoint table asks the backend.
        QTest::newRow("getMyMenuList, role 1") << "Api.admin.getMyMenuList(root, 1)" << "[]";
        // Promise.resolve() takes a plain value as well as a promise, so the harness has something
        // to wait for either way.
        QTest::newRow("getMyButtonList") << "Promise.resolve(Api.admin.getMyButtonList())" << "[]";
    }

    void localAnswers()
    {
        QFETCH(QString, expression);
        QFETCH(QString, json);
        QVERIFY(call(expression));
        QVERIFY(!m_js->rejected());
        QCOMPARE(m_js->outcomeJson(), json);
        // The point of these rows: nothing may reach the server, not even a time request.
        QCOMPARE(m_server->requests.size(), 0);
    }

    void menuRoutes_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("json");
        // The routes field holds a JSON array encoded as Base64, so reading it takes two steps:
        // decode, then parse.
        QTest::newRow("Base64 of JSON") << ("{\"routes\":\"" + QByteArray("[\"/home\",\"/stock\"]").toBase64() + "\"}") << "[\"/home\",\"/stock\"]";
        // Text that cannot be decoded and parsed gives an empty list, and the promise still
        // resolves.
        QTest::newRow("not Base64 of JSON") << QByteArray("{\"routes\":\"%%%not\"}") << "[]";
        QTest::newRow("no routes") << QByteArray("{}") << "[]";
    }

    void menuRoutes()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, json);
        // A reply for this one path; the role number must match the one in the call below.
        m_server->setReply(QStringLiteral("/v1/admin/role/7"), 200, reply);
        QVERIFY(call(QStringLiteral("Api.admin.getMyMenuList(root, 7)")));
        QVERIFY(!m_js->rejected());
        QCOMPARE(m_js->outcomeJson(), json);
    }

    void allProductsPages()
    {
        // Pages 0 and 1 are full (2 records), page 2 holds one: three requests in a row.
        m_server->setHandler([](const RecordedRequest &r) -> QByteArray {
            // The ampersand ends the number, so that a page 20 would not match as page 2.
            if (r.query.startsWith("page_index=2&"))
                return "{\"data\":[{\"Id\":5}]}";
            return "{\"data\":[{\"Id\":1},{\"Id\":2}]}";
        });
        // The last argument is the page size, set to 2 so that two records already make a full
        // page.
        QVERIFY(call(QStringLiteral("Api.sku.getAllProducts(root, '', '', '', '', 2)")));
        QVERIFY(!m_js->rejected());
        // Paging goes on while pages are full. The third page holds one record where two would
        // fit, so no fourth request follows.
        QCOMPARE(m_server->requests.size(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(m_server->requests[i].query, QStringLiteral("page_index=%1&page_size=2&name=&code=&barcode=&pinyin=").arg(i));
        // Records are joined in page order and repeats are kept: Ids 1 and 2 appear twice because
        // both full pages return them.
        QCOMPARE(m_js->outcomeJson(), QStringLiteral("[{\"Id\":1},{\"Id\":2},{\"Id\":1},{\"Id\":2},{\"Id\":5}]"));
    }

    void allProductsFailingPage()
    {
        m_server->setReply(QStringLiteral("/v1/sku/products"), 500, "{\"Code\":500001}");
        QVERIFY(call(QStringLiteral("Api.sku.getAllProducts(root)")));
        // One failing page rejects the whole call; no partial list is handed out.
        QVERIFY(m_js->rejected());
        QCOMPARE(m_js->eval(QStringLiteral("root.outcome.status")).toInt(), 500);
        // Neither a second attempt nor a request for the next page.
        QCOMPARE(m_server->requests.size(), 1);
    }

    // What a resolved call hands back, by reply text.
    void replyParsing_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("json");
        // Blanks around JSON do not keep it from being parsed.
        QTest::newRow("object between blanks") << QByteArray("  {\"A\":1}  ") << "{\"A\":1}";
        // The outcome is written as JSON again for comparison, so text that was not parsed shows
        // up in quotes.
        QTest::newRow("plain words") << QByteArray("hello there") << "\"hello there\"";
        QTest::newRow("empty") << QByteArray() << "\"\"";
        // Text without JSON comes back untouched, with its three blanks.
        QTest::newRow("blanks only") << QByteArray("   ") << "\"   \"";
        // A bare number counts as JSON and arrives as a number, which the time request of sendSms
        // relies on.
        QTest::newRow("number") << QByteArray("42") << "42";
    }

    void replyParsing()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, json);
        // Sent as plain text on purpose: whether a reply is parsed depends on its content, not on
        // its declared type.
        m_server->setReply(QStringLiteral("/v1/x"), 200, reply, "text/plain");
        QVERIFY(call(QStringLiteral("Request.get('/x')")));
        QVERIFY(!m_js->rejected());
        QCOMPARE(m_js->outcomeJson(), json);
    }

    void httpError()
    {
        m_server->setReply(QStringLiteral("/v1/session"), 401, "{\"Code\":401001,\"Msg\":\"bad\"}");
        QVERIFY(call(QStringLiteral("Api.user.signIn(root, { phoneNumber: '1', password: '2' })")));
        QVERIFY(m_js->rejected());
        QCOMPARE(m_server->requests.size(), 1); // one attempt only
        const QVariantMap e = m_js->outcome().toMap();
        QCOMPARE(e.value("status").toInt(), 401);
        // A failure carries the reply twice: the raw text in result and the object read from it in
        // parsed, so callers can look at the backend's code without parsing.
        QCOMPARE(e.value("result").toString(), QStringLiteral("{\"Code\":401001,\"Msg\":\"bad\"}"));
        QCOMPARE(e.value("parsed").toMap().value("Code").toInt(), 401001);
        QVERIFY(e.contains("errorString"));
    }

    void noHttpStatus()
    {
        // A port that was just free: nothing listens there.
        quint16 closedPort;
        {
            // Lives only inside these braces: its destructor closes the port, and just the number
            // is kept.
            RecordingServer gone;
            closedPort = gone.port();
        }
        configure(QStringLiteral("http://127.0.0.1:%1/v1").arg(closedPort), QString());
        QVERIFY(call(QStringLiteral("Request.get('/x')")));
        QVERIFY(m_js->rejected());
        const QVariantMap e = m_js->outcome().toMap();
        // Status 0 means that no HTTP reply came at all. A missing context gives -1 instead, so
        // callers can tell the two apart.
        QCOMPARE(e.value("status").toInt(), 0);
        QVERIFY(!e.value("errorString").toString().isEmpty());
        QCOMPARE(e.value("result").toString(), QString());
    }

    void contextMissing()
    {
        // Called without an argument, this takes away the context that init() had set.
        m_js->eval(QStringLiteral("Api.setContext()"));
        // Must come before the call that logs. It also makes the test fail if the message never
        // appears.
        QTest::ignoreMessage(QtCriticalMsg, "Request context not initialized. Call Api.setContext() before requests.");
        QVERIFY(call(QStringLiteral("Api.sku.getProductList(root, 0, 60)")));
        QVERIFY(m_js->rejected());
        QCOMPARE(m_js->outcomeJson(), QStringLiteral("{\"status\":-1,\"errorString\":\"Request context not initialized\",\"parsed\":null}"));
        // No reply exists in this case, so the key is absent instead of empty, unlike in
        // noHttpStatus().
        QVERIFY(!m_js->outcome().toMap().contains("result"));
        // Gives a request sent by mistake time to arrive; without the wait, a count of zero would
        // prove little.
        QTest::qWait(50);
        QCOMPARE(m_server->requests.size(), 0);
    }

    void methodKeys_data()
    {
        // A key names the HTTP method and, after an underscore, how the data is encoded.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<QByteArray>("body");
        // Keys are matched without regard to case.
        QTest::newRow("post_json in lower case") << "post_json" << QByteArray("POST") << QByteArray("application/json") << QByteArray("{\"a\":1}");
        // A key that is not supported falls back to GET.
        QTest::newRow("OPTIONS is a GET") << "OPTIONS" << QByteArray("GET") << QByteArray() << QByteArray();
        QTest::newRow("no key is a GET") << "" << QByteArray("GET") << QByteArray() << QByteArray();
        QTest::newRow("GET ignores data") << "GET" << QByteArray("GET") << QByteArray() << QByteArray();
        QTest::newRow("PUT_FORM") << "PUT_FORM" << QByteArray("PUT") << QByteArray("application/x-www-form-urlencoded") << QByteArray("a=1");
        // An object sent as text is written with an indent of two blanks, unlike the compact form
        // of the JSON kinds.
        QTest::newRow("PATCH_BODY sends data as text") << "PATCH_BODY" << QByteArray("PATCH") << QByteArray("text/plain") << QByteArray("{\n  \"a\": 1\n}");
    }

    void methodKeys()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, kind);
        QFETCH(QByteArray, body);
        // Every row passes the same data, so the GET rows also prove that it is left out of the
        // body.
        QVERIFY(call(QStringLiteral("Request.request(%1, '/m', { data: { a: 1 } })").arg(jsText(key))));
        QCOMPARE(m_server->requests.size(), 1);
        QCOMPARE(m_server->requests[0].method, method);
        if (kind.isEmpty())
            QCOMPARE(m_server->requests[0].contentType, QByteArray());
        else
            QVERIFY(m_server->requests[0].contentType.startsWith(kind));
        QCOMPARE(m_server->requests[0].body, body);
    }

    void tokenOptions()
    {
        // An empty token given for one request switches the header off, although a token is
        // configured. Leaving the option out would use the configured one.
        QVERIFY(call(QStringLiteral("Request.get('/t', { token: '' })")));
        QCOMPARE(m_server->requests[0].authorization, QByteArray());
        QVERIFY(call(QStringLiteral("Request.get('/t', { token: 'other' })")));
        QCOMPARE(m_server->requests[0].authorization, QByteArray("Bearer other"));
        // The configured token wins over an Authorization header passed by hand.
        QVERIFY(call(QStringLiteral("Request.get('/t', { headers: { Authorization: 'Basic abc' } })")));
        QCOMPARE(m_server->requests[0].authorization, QByteArray("Bearer tok-123"));
        // A base address that ends in a slash must not give "/v1//t".
        configure(m_server->baseUrl() + "/", QString());
        QVERIFY(call(QStringLiteral("Request.get('/t')")));
        QCOMPARE(m_server->requests[0].path, QStringLiteral("/v1/t"));
        QCOMPARE(m_server->requests[0].authorization, QByteArray());
    }

    void joinUrl_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("joined");
        // Exactly one slash joins the two parts, however many of the sides bring one.
        QTest::newRow("both slashes") << "http://h/v1/" << "/a" << "http://h/v1/a";
        QTest::newRow("no slash") << "http://h/v1" << "a" << "http://h/v1/a";
        QTest::newRow("one slash") << "http://h/v1" << "/a" << "http://h/v1/a";
        QTest::newRow("no base") << "" << "/a" << "/a";
        // Without a path the base stays as it is and gains no slash.
        QTest::newRow("no path") << "http://h/v1" << "" << "http://h/v1";
    }

    void joinUrl()
    {
        QFETCH(QString, base);
        QFETCH(QString, path);
        QFETCH(QString, joined);
        // Calls the joining function directly, so no request is sent. Empty cells become "" in the
        // script, not missing arguments.
        QCOMPARE(m_js->eval(QStringLiteral("Request._joinUrl(%1, %2)").arg(jsText(base), jsText(path))).toString(), joined);
    }

    // The console shows request, reply and error blocks, never a credential or a token.
    void debugBlocks()
    {
        m_server->setReply(QStringLiteral("/v1/session"), 200,
                           "{\"Token\":\"secret-token\",\"NickName\":\"n\",\"data\":{\"token\":\"inner-secret\"}}");
        QVERIFY(call(QStringLiteral("Api.user.signIn(root, { phoneNumber: '13800138000', password: 'pw' })")));
        // While the console is hidden no block is stored, so opening it later cannot show earlier
        // traffic.
        QCOMPARE(m_js->debugBlocks().size(), 0); // console hidden: nothing kept

        m_js->eval(QStringLiteral("root.overlay.visible = true"));
        QVERIFY(call(QStringLiteral("Api.user.signIn(root, { phoneNumber: '13800138000', password: 'pw' })")));
        QStringList blocks = m_js->debugBlocks();
        // One block for the request and one for the reply.
        QCOMPARE(blocks.size(), 2);
        const QString req = blocks[0];
        // The block names the method key, POST_JSON, and not just the HTTP verb.
        QVERIFY2(req.contains(QStringLiteral("] [HTTP REQ] POST_JSON ") + m_server->baseUrl() + "/session\n"), qPrintable(req));
        QVERIFY(req.contains("\"Authorization\": \"Bearer ***\""));
        QVERIFY(req.contains("\"phoneNumber\": \"13800138000\""));
        // The password is masked even though it is already a hash by now.
        QVERIFY(req.contains("\"password\": \"***\""));
        // Masking the known fields is not enough: the values themselves may not appear anywhere in
        // the block.
        QVERIFY(!req.contains("tok-123"));
        QVERIFY(!req.contains(md5Upper("pw")));
        QVERIFY(req.endsWith("\n----------------------------------------"));
        const QString res = blocks[1];
        QVERIFY2(res.contains("[HTTP RES] POST_JSON " + m_server->baseUrl() + "/session\n"), qPrintable(res));
        QVERIFY(res.contains("\"Token\": \"***\""));
        // The nested field is masked too, and in lower case, so the search covers all levels and
        // ignores case.
        QVERIFY(res.contains("\"token\": \"***\""));
        QVERIFY(res.contains("\"NickName\": \"n\""));
        // Both token values in the reply contain this word, so one check covers them.
        QVERIFY(!res.contains("secret"));

        m_server->setReply(QStringLiteral("/v1/e"), 500, "{\"Token\":\"secret-token\",\"Msg\":\"x\"}");
        QVERIFY(call(QStringLiteral("Request.get('/e', { data: { q: 1 } })")));
        blocks = m_js->debugBlocks();
        // Blocks pile up: the two from sign-in plus two from this call, so the new ones are at
        // indexes 2 and 3.
        QCOMPARE(blocks.size(), 4);
        // The data is shown as the caller passed it, although a GET does not send it.
        QVERIFY2(blocks[2].contains("data: {\n  \"q\": 1\n}"), qPrintable(blocks[2]));
        QVERIFY2(blocks[3].contains("[HTTP ERR] GET " + m_server->baseUrl() + "/e status=500\n"), qPrintable(blocks[3]));
        QVERIFY(blocks[3].contains("\"Msg\": \"x\""));
        QVERIFY(!blocks[3].contains("secret"));

        // Pausing stops new blocks while the console stays visible, so the count remains 4.
        m_js->eval(QStringLiteral("root.overlay.paused = true"));
        QVERIFY(call(QStringLiteral("Request.get('/e')")));
        QCOMPARE(m_js->debugBlocks().size(), 4);
    }

    // A stored reply settles the call at once; a request that still follows is not delivered.
    void cachedReplies()
    {
        // A path of its own, so no entry of an earlier run answers.
        const QString path = QStringLiteral("/c/") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString call1 = QStringLiteral("Request.get('%1', { cacheMode: NetworkType.%2 })");
        m_server->setReply(QStringLiteral("/v1") + path, 200, "{\"n\":1}");
        // Asks the server first and stores the good reply, which fills the cache for the steps
        // below.
        QVERIFY(call(call1.arg(path, QStringLiteral("RequestFailedReadCache"))));
        QCOMPARE(m_js->outcomeJson(), QStringLiteral("{\"n\":1}"));
        QCOMPARE(m_server->requests.size(), 1);

        // The server now answers differently, so the value received shows where it came from: 1 is
        // the stored reply, 2 a new one.
        m_server->setReply(QStringLiteral("/v1") + path, 200, "{\"n\":2}");
        QVERIFY(call(call1.arg(path, QStringLiteral("IfNoneCacheRequest"))));
        QCOMPARE(m_js->outcomeJson(), QStringLiteral("{\"n\":1}"));
        // A stored reply makes the request unnecessary in this mode.
        QCOMPARE(m_server->requests.size(), 0);

        m_js->eval(QStringLiteral("root.overlay.visible = true"));
        QVERIFY(call(call1.arg(path, QStringLiteral("FirstCacheThenRequest"))));
        QCOMPARE(m_js->outcomeJson(), QStringLiteral("{\"n\":1}"));
        // In this mode the call settles from the cache while the request is still on its way, so
        // its arrival has to be waited for.
        QTRY_COMPARE(m_server->requests.size(), 1);
        // Leaves time for the late reply to be delivered, if it were, before the checks that it
        // was not.
        QTest::qWait(200);
        const QStringList blocks = m_js->debugBlocks();
        QCOMPARE(blocks.size(), 2); // the request and the stored reply, nothing after it
        QVERIFY2(blocks[1].contains(QStringLiteral("[HTTP RES] GET ") + m_server->baseUrl() + path + " (cache)\n"),
                 qPrintable(blocks[1]));
        QCOMPARE(m_js->outcomeJson(), QStringLiteral("{\"n\":1}"));
    }

    void boundTargetDestroyed()
    {
        m_server->setReply(QStringLiteral("/v1/x"), 200, "{}");
        // The parent keeps the object alive until destroy(), so garbage collection cannot end it
        // earlier.
        m_js->eval(QStringLiteral("root.owner = Qt.createQmlObject('import QtQml; QtObject {}', root)"));
        // The request starts first and its target is destroyed right after, before a reply can be
        // handled. The promise then never settles, so the wait runs its full 500 ms and returns
        // false.
        QVERIFY(!m_js->await(QStringLiteral("(function () { var p = Request.get('/x', { target: root.owner }); "
                                            "root.owner.destroy(); return p })()"),
                             500));
        // Neither resolved nor rejected: callers must not count on a final callback once their
        // target is gone.
        QVERIFY(!m_js->eval(QStringLiteral("root.settled")).toBool());
    }

    // Sign-in, products, stock-in, stock-out and sign-out against the stand-in.
    void againstStandIn()
    {
        // Declared before the backend, so the folder with the database is removed only after the
        // backend object is gone.
        QTemporaryDir dir;
        BackendProcess backend(dir.filePath(QStringLiteral("b.sqlite")));
        QString error;
        QVERIFY2(backend.start(&error), qPrintable(error));
        // Starts without a token; the one from the sign-in is added further down.
        configure(backend.baseUrl(), QString());

        // Uses await() directly, since these requests do not go to the recording server that
        // call() clears.
        QVERIFY(m_js->await(QStringLiteral("Api.user.signIn(root, { phoneNumber: '13800138000', password: 'nope' })")));
        QVERIFY(m_js->rejected());
        QCOMPARE(m_js->eval(QStringLiteral("root.outcome.parsed.Code")).toInt(), 401001);

        QVERIFY(m_js->await(QStringLiteral("Api.user.signIn(root, { phoneNumber: '13800138000', password: 'kelmor123' })")));
        QVERIFY2(!m_js->rejected(), qPrintable(m_js->outcomeJson()));
        const QString token = m_js->eval(QStringLiteral("root.outcome.Token")).toString();
        QCOMPARE(token.size(), 64);
        // Sets the token alone; the base address from the earlier call stays in force, as the next
        // requests show.
        m_js->eval(QStringLiteral("Api.configure({ token: %1 })").arg(jsText(token)));

        QVERIFY(m_js->await(QStringLiteral("Api.sku.getProductList(root, 0, 60, '牛肉')")));
        QVERIFY2(!m_js->rejected(), qPrintable(m_js->outcomeJson()));
        QCOMPARE(m_js->eval(QStringLiteral("root.outcome.Data.length")).toInt(), 3);
        QCOMPARE(m_js->eval(QStringLiteral("root.outcome.Data[0].Name")).toString(), QStringLiteral("牛肉"));
        // Kept to check that the stock list below finds the same product.
        const int id = m_js->eval(QStringLiteral("root.outcome.Data[0].Id")).toInt();

        // Looks the product up by the initials of its pinyin instead of its name.
        QVERIFY(m_js->await(QStringLiteral("Api.sku.getInventoryList(root, 0, 60, '', 'NR')")));
        QVERIFY(!m_js->rejected());
        QCOMPARE(m_js->eval(QStringLiteral("root.outcome.Data[0].ProductId")).toInt(), id);
        // The stock before the two bookings. The check below compares with it, so no fixed
        // starting amount is assumed.
        const double before = m_js->eval(QStringLiteral("root.outcome.Data[0].Quantity")).toDouble();

        QVERIFY(m_js->await(QStringLiteral("Api.sku.addInventory(root, '%1', '2.50')").arg(id)));
        QVERIFY2(!m_js->rejected(), qPrintable(m_js->outcomeJson()));
        QVERIFY(m_js->await(QStringLiteral("Api.sku.subInventory(root, '%1', '1.25')").arg(id)));
        QVERIFY2(!m_js->rejected(), qPrintable(m_js->outcomeJson()));
        // 2.50 in and 1.25 out leave 1.25 more than before. Comparing whole thousandths keeps tiny
        // floating-point differences from failing the test.
        QCOMPARE(qRound64(m_js->eval(QStringLiteral("root.outcome.Quantity")).toDouble() * 1000), qRound64((before + 1.25) * 1000));

        QVERIFY(m_js->await(QStringLiteral("Api.user.signOut(root)")));
        QVERIFY(!m_js->rejected());
        QVERIFY(m_js->await(QStringLiteral("Api.sku.getProductList(root, 0, 60)")));
        QVERIFY(m_js->rejected());
        QCOMPARE(m_js->eval(QStringLiteral("root.outcome.status")).toInt(), 401);
        // A call after sign-out has its own code, 401004, while a wrong password gave 401001 with
        // the same HTTP status.
        QCOMPARE(m_js->eval(QStringLiteral("root.outcome.parsed.Code")).toInt(), 401004);
    }
};

QTEST_MAIN(TestApiLayer)
#include "tst_apilayer.moc"
