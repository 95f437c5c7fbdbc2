// The backend stand-in as the program meets it: a real process on a loopback port, its
// data in SQLite, every reply in the {Code, Msg} / capitalised-keys shape.
#include "ApiTestSupport.h"
#include "TestSupport.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using ApiTestSupport::BackendProcess;

namespace {

// The seeded account that signIn() uses. Some malformed rows in badRequests_data() write this
// number out by hand, so those rows do not follow a change here.
const QString kDemoPhone = QStringLiteral("13800138000");
const QString kDemoPassword = QStringLiteral("kelmor123");

// Hashes the UTF-8 bytes of the password with MD5 and writes the result as 32 upper-case hex
// characters. Sign-in takes this form in its password field; the plain text is answered with 401,
// which a badRequests row checks.
QString digest(const QString &password)
{
    return QString::fromLatin1(QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}

// Holds copies of what a reply carried, so it outlives the QNetworkReply. object() parses the body
// anew on each call and gives an empty object when the body is not a JSON object; a missing key
// then reads as 0 or an empty string instead of failing.
struct Answer {
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    QJsonObject object() const { return QJsonDocument::fromJson(body).object(); }
};

} // namespace

// Qt Test runs the private slots in the order they are declared, all against the backend in
// m_backend and with the session in m_token. A slot that signs out or swaps the backend must
// therefore leave both usable for the next one. Requests go through send(), which blocks until the
// reply is in, so the tests read as straight-line code.
class TestBackend : public QObject
{
    Q_OBJECT

private:
    // Declared before m_backend so that it is destroyed after it: the folder with the SQLite files
    // goes only once the backend object is gone.
    QTemporaryDir m_dir;
    // Null until restart() has run and again after cleanupTestCase(). send() dereferences it
    // unchecked, so requests belong between those two points.
    std::unique_ptr<BackendProcess> m_backend;
    QNetworkAccessManager m_nam;
    // A session is known only to the data file it was opened on. The token stays good across
    // restart(), which reuses the file, but has to be fetched again when m_backend moves to
    // another file.
    QString m_token;

    // Sends one request and waits for its reply. The verb is passed through as given, so PUT and
    // DELETE take the same route as GET and POST. An empty contentType or token leaves that header
    // unset, which is how the tests without a token are made.
    Answer send(const QByteArray &verb, const QString &path, const QByteArray &body = QByteArray(),
                const QByteArray &contentType = QByteArray(), const QString &token = QString())
    {
        // The base URL is read on every call, so requests follow whichever backend m_backend holds
        // now. The path starts with a slash and brings its query already percent-encoded.
        QNetworkRequest request(QUrl(m_backend->baseUrl() + path));
        if (!contentType.isEmpty())
            request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        QNetworkReply *reply = m_nam.sendCustomRequest(request, verb, body);
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // Bounds the wait to ten seconds. If no status line has arrived by then, the status
        // attribute is invalid and reads as 0, which matches no status the tests expect. With the
        // loop as receiver, a timer still pending after the return has nothing left to call.
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        Answer a;
        a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        a.body = reply->readAll();
        a.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        reply->deleteLater();
        return a;
    }

    // Opens a new session for the demo account and returns its token. A refused sign-in gives an
    // empty string, because the reply then has no Token; the caller has to notice that.
    QString signIn()
    {
        const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("phoneNumber"), kDemoPhone},
                                                          {QStringLiteral("password"), digest(kDemoPassword)}})
                                    .toJson(QJsonDocument::Compact);
        const Answer a = send("POST", QStringLiteral("/session"), body, "application/json");
        return a.object().value(QStringLiteral("Token")).toString();
    }

    // The same path every time, which is what lets restart() find the earlier stock and sessions
    // again.
    QString dataFile() const { return m_dir.filePath(QStringLiteral("backend.sqlite")); }

    // Replaces the backend with a new one on the same data file. The reset comes first so that two
    // backend objects never exist for that file at once.
    void restart()
    {
        m_backend.reset();
        m_backend = std::make_unique<BackendProcess>(dataFile());
        QString error;
        QVERIFY2(m_backend->start(&error), qPrintable(error));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        restart();
        m_token = signIn();
        // Catches a failed sign-in here, where the token would have length 0, rather than as a run
        // of 401 replies in later tests.
        QCOMPARE(m_token.size(), 64);
    }

    void cleanupTestCase() { m_backend.reset(); }

    // Builds the request itself instead of calling signIn(), since it needs the status and the
    // whole reply and not just the token.
    void signInReply()
    {
        const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("phoneNumber"), kDemoPhone},
                                                          {QStringLiteral("password"), digest(kDemoPassword)}})
                                    .toJson(QJsonDocument::Compact);
        const Answer a = send("POST", QStringLiteral("/session"), body, "application/json");
        QCOMPARE(a.status, 200);
        const QJsonObject o = a.object();
        QCOMPARE(o.value(QStringLiteral("PhoneNumber")).toString(), kDemoPhone);
        QCOMPARE(o.value(QStringLiteral("NickName")).toString(), QStringLiteral("演示操作员"));
        // Picture addresses are absolute and built on the address of the running backend.
        QVERIFY(o.value(QStringLiteral("AvatarUrl")).toString().startsWith(m_backend->baseUrl() + "/images/"));
        // Each sign-in opens a session of its own.
        QVERIFY(o.value(QStringLiteral("Token")).toString() != m_token);
    }

    // Malformed requests get a status and a backend code, never a crash; the server keeps
    // answering afterwards (checked by the row after each).
    void badRequests_data()
    {
        QTest::addColumn<QByteArray>("verb");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<bool>("withToken");
        QTest::addColumn<int>("status");
        // A code of 0 means that the reply must have no Code key at all; only the "wrong method"
        // row uses it.
        QTest::addColumn<int>("code");

        const QByteArray json = "application/json";
        const QByteArray form = "application/x-www-form-urlencoded";
        // The first four rows are wrong in form and expect 400. The three sign-ins after them are
        // well formed but do not match an account, and expect 401.
        QTest::newRow("broken JSON") << QByteArray("POST") << "/session" << QByteArray("{\"phoneNumber\":") << json << false << 400 << 400000;
        QTest::newRow("JSON array") << QByteArray("POST") << "/session" << QByteArray("[]") << json << false << 400 << 400000;
        QTest::newRow("no password") << QByteArray("POST") << "/session" << QByteArray("{\"phoneNumber\":\"13800138000\"}") << json << false << 400 << 400000;
        // The number is right but is a JSON number, not a string; the backend is expected to
        // refuse it rather than convert it.
        QTest::newRow("phone as number") << QByteArray("POST") << "/session" << QByteArray("{\"phoneNumber\":13800138000,\"password\":\"AB\"}") << json << false << 400 << 400000;
        // This row and "unknown phone" expect the same status and code, so neither value tells
        // which of the two fields was wrong.
        QTest::newRow("wrong password") << QByteArray("POST") << "/session"
                                        << QJsonDocument(QJsonObject{{"phoneNumber", kDemoPhone}, {"password", digest("nope")}}).toJson(QJsonDocument::Compact)
                                        << json << false << 401 << 401001;
        QTest::newRow("unknown phone") << QByteArray("POST") << "/session"
                                       << QJsonDocument(QJsonObject{{"phoneNumber", "13900000000"}, {"password", digest(kDemoPassword)}}).toJson(QJsonDocument::Compact)
                                       << json << false << 401 << 401001;
        QTest::newRow("plain password is not the digest") << QByteArray("POST") << "/session"
                                       << QJsonDocument(QJsonObject{{"phoneNumber", kDemoPhone}, {"password", kDemoPassword}}).toJson(QJsonDocument::Compact)
                                       << json << false << 401 << 401001;
        // No token at all gives 401000. A token that is sent but not known gives 401004, see
        // unknownToken().
        QTest::newRow("no token") << QByteArray("GET") << "/sku/products" << QByteArray() << QByteArray() << false << 401 << 401000;
        QTest::newRow("sign-out without token") << QByteArray("DELETE") << "/session" << QByteArray() << QByteArray() << false << 401 << 401000;
        // The rows for bad parameters carry a valid token, so that the 400 comes from the
        // parameter and not from a missing session.
        QTest::newRow("page_index not a number") << QByteArray("GET") << "/sku/products?page_index=x&page_size=60" << QByteArray() << QByteArray() << true << 400 << 400000;
        QTest::newRow("negative page_index") << QByteArray("GET") << "/sku/inventorys?page_index=-1&page_size=60" << QByteArray() << QByteArray() << true << 400 << 400000;
        QTest::newRow("page_size 0") << QByteArray("GET") << "/sku/inventorys?page_index=0&page_size=0" << QByteArray() << QByteArray() << true << 400 << 400000;
        QTest::newRow("stock-in without quantity") << QByteArray("POST") << "/sku/add_inventory" << QByteArray("ProductId=7") << form << true << 400 << 400000;
        QTest::newRow("stock-in quantity text") << QByteArray("POST") << "/sku/add_inventory" << QByteArray("ProductId=7&Quantity=abc") << form << true << 400 << 400000;
        QTest::newRow("stock-out product id text") << QByteArray("POST") << "/sku/sub_inventory" << QByteArray("ProductId=seven&Quantity=1") << form << true << 400 << 400000;
        // The fields and values would do as a form; only the JSON encoding makes this a 400.
        QTest::newRow("stock-in as JSON") << QByteArray("POST") << "/sku/add_inventory" << QByteArray("{\"ProductId\":7,\"Quantity\":1}") << json << true << 400 << 400000;
        QTest::newRow("unknown product stock-in") << QByteArray("POST") << "/sku/add_inventory" << QByteArray("ProductId=99999&Quantity=1") << form << true << 404 << 404900;
        QTest::newRow("unknown product create") << QByteArray("POST") << "/sku/inventory" << QByteArray("ProductId=99999&Quantity=0&Custom=") << form << true << 404 << 404900;
        QTest::newRow("unknown path") << QByteArray("GET") << "/sku/nothing" << QByteArray() << QByteArray() << true << 404 << 404900;
        // Sent without a token and still expected to be 404, not 401, since pictures are served
        // without a session.
        QTest::newRow("unknown picture") << QByteArray("GET") << "/images/product-99999.png" << QByteArray() << QByteArray() << false << 404 << 404900;
        QTest::newRow("wrong method") << QByteArray("PUT") << "/sku/products" << QByteArray() << QByteArray() << true << 405 << 0;
    }

    void badRequests()
    {
        QFETCH(QByteArray, verb);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(bool, withToken);
        QFETCH(int, status);
        QFETCH(int, code);
        const Answer a = send(verb, path, body, contentType, withToken ? m_token : QString());
        QCOMPARE(a.status, status);
        const QJsonObject o = a.object();
        // toInt() gives 0 for a missing key as well, so comparing with 0 could not tell "no Code"
        // from "Code is 0". The key itself is checked instead.
        if (code)
            QCOMPARE(o.value(QStringLiteral("Code")).toInt(), code);
        else
            QVERIFY(!o.contains(QStringLiteral("Code")));
        QVERIFY(!o.value(QStringLiteral("Msg")).toString().isEmpty());
        QCOMPARE(send("GET", QStringLiteral("/sku/products?page_index=0&page_size=1"), {}, {}, m_token).status, 200);
    }

    void unknownToken()
    {
        const Answer a = send("GET", QStringLiteral("/sku/inventorys"), {}, {}, QStringLiteral("00ff"));
        QCOMPARE(a.status, 401);
        QCOMPARE(a.object().value(QStringLiteral("Code")).toInt(), 401004);
    }

    // The total column counts the matches over all pages, not the rows of the one page fetched.
    // The row "all" expects 156, though a page holds at most 60.
    void productSearch_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("expectName");
        QTest::addColumn<int>("total");
        QTest::newRow("all") << "page_index=0&page_size=60&name=&code=&barcode=&pinyin=" << QString() << 156;
        // The name is the UTF-8 percent-encoding of 牛肉. The two pinyin rows must find the same
        // three products by NR and by niurou.
        QTest::newRow("name") << "page_index=0&page_size=60&name=%E7%89%9B%E8%82%89&code=&barcode=&pinyin=" << "牛肉" << 3;
        QTest::newRow("pinyin initials, upper case") << "page_index=0&page_size=60&name=&code=&barcode=&pinyin=NR" << "牛肉" << 3;
        QTest::newRow("full pinyin") << "page_index=0&page_size=60&name=&code=&barcode=&pinyin=niurou" << "牛肉" << 3;
        QTest::newRow("code") << "page_index=0&page_size=60&name=&code=P0001&barcode=&pinyin=" << "苹果" << 1;
        // %25 decodes to a single percent sign. Taken as an SQL LIKE wildcard it would match all
        // 156 products; as plain text it matches none.
        QTest::newRow("wildcards are literal") << "page_index=0&page_size=60&name=%25&code=&barcode=&pinyin=" << QString() << 0;
        // Decodes to ' OR 1=1 --, which would widen the result if it were pasted into the SQL
        // text. As a name to look for it matches nothing.
        QTest::newRow("quote in name") << "page_index=0&page_size=60&name=%27%20OR%201%3D1%20--&code=&barcode=&pinyin=" << QString() << 0;
    }

    void productSearch()
    {
        QFETCH(QString, query);
        QFETCH(QString, expectName);
        QFETCH(int, total);
        const Answer a = send("GET", QStringLiteral("/sku/products?") + query, {}, {}, m_token);
        QCOMPARE(a.status, 200);
        const QJsonObject o = a.object();
        QCOMPARE(o.value(QStringLiteral("Total")).toInt(), total);
        const QJsonArray data = o.value(QStringLiteral("Data")).toArray();
        // The 60 repeats the page_size in the queries: 156 matches give 60 rows, 3 matches give 3.
        // Change both together.
        QCOMPARE(data.size(), qMin(total, 60));
        for (const QJsonValue &v : data) {
            const QJsonObject p = v.toObject();
            // Rows without an expected name skip this check; the checks below hold for whatever
            // product is returned.
            if (!expectName.isEmpty())
                QVERIFY2(p.value(QStringLiteral("Name")).toString().contains(expectName), qPrintable(p.value("Name").toString()));
            QVERIFY(p.value(QStringLiteral("Id")).toInteger() > 0);
            QVERIFY(!p.value(QStringLiteral("UnitType")).toString().isEmpty());
            QVERIFY(p.value(QStringLiteral("UnitPrice")).toDouble() > 0);
            QVERIFY(p.value(QStringLiteral("ImgUrl")).toString().endsWith(QStringLiteral(".png")));
        }
    }

    // Walks the pages until one is short and compares the rows counted with the reported Total. A
    // total of 130 would come as 60, 60 and 10. With an exact multiple such as 180, the fourth
    // page is empty and ends the walk.
    void stockPages()
    {
        int seen = 0;
        int total = -1;
        // Five pages cover at most 300 records; a larger standard stock would need a higher limit
        // for seen to reach total.
        for (int page = 0; page < 5; ++page) {
            const Answer a = send("GET", QStringLiteral("/sku/inventorys?page_index=%1&page_size=60&product_name=&pinyin=").arg(page),
                                  {}, {}, m_token);
            QCOMPARE(a.status, 200);
            total = a.object().value(QStringLiteral("Total")).toInt();
            const QJsonArray data = a.object().value(QStringLiteral("Data")).toArray();
            for (const QJsonValue &v : data) {
                const QJsonObject s = v.toObject();
                for (const char *key : {"ProductId", "ProductName", "Quantity", "UnitType", "UnitPrice", "ImgUrl"})
                    QVERIFY2(s.contains(QLatin1String(key)), key);
            }
            seen += data.size();
            if (data.size() < 60)
                break;
        }
        // More than 120 records means at least three pages, so the walk really crosses page
        // borders.
        QVERIFY2(total > 120, "several pages of stock");
        QCOMPARE(seen, total);
    }

    void pictureNeedsNoToken()
    {
        const Answer a = send("GET", QStringLiteral("/images/product-1.png"));
        QCOMPARE(a.status, 200);
        QCOMPARE(a.contentType, QByteArray("image/png"));
        // The first four bytes of the PNG signature. The hex escape ends at 89 because P is not a
        // hex digit.
        QVERIFY(a.body.startsWith("\x89PNG"));
    }

    // Stock-in and stock-out add and take away the quantity exactly (thousandths), and a
    // restart keeps both the stock and the session.
    void stockSurvivesRestart()
    {
        // The query has no product filter. It asks for up to 500 records at once, enough for the
        // 156 standard products, and quantityOf picks the one it wants.
        const QString stockOf7 = QStringLiteral("/sku/inventorys?page_index=0&page_size=500&product_name=&pinyin=");
        // Returns -1 when the product has no stock record, which keeps "no record" apart from a
        // record with quantity 0.
        auto quantityOf = [&](qint64 productId) {
            const QJsonArray data = send("GET", stockOf7, {}, {}, m_token).object().value("Data").toArray();
            for (const QJsonValue &v : data) {
                if (v.toObject().value("ProductId").toInteger() == productId)
                    return v.toObject().value("Quantity").toDouble();
            }
            return -1.0;
        };
        const double before = quantityOf(7);
        QVERIFY(before >= 0);
        Answer a = send("POST", "/sku/add_inventory", "ProductId=7&Quantity=1.25", "application/x-www-form-urlencoded", m_token);
        QCOMPARE(a.status, 200);
        QCOMPARE(a.object().value("ProductId").toInteger(), 7);
        a = send("POST", "/sku/sub_inventory", "ProductId=7&Quantity=0.50", "application/x-www-form-urlencoded", m_token);
        QCOMPARE(a.status, 200);
        // 1.25 in and 0.50 out leave 0.75 more. Both sides are rounded to whole thousandths, so a
        // stock of 10 is compared as 10750 and binary fractions cannot upset the result.
        QCOMPARE(qRound64(a.object().value("Quantity").toDouble() * 1000), qRound64((before + 0.75) * 1000));

        // The last products start without stock; registering one creates its record once.
        a = send("POST", "/sku/inventory", "ProductId=156&Quantity=0&Custom=", "application/x-www-form-urlencoded", m_token);
        QCOMPARE(a.status, 200);
        QCOMPARE(a.object().value("Quantity").toDouble(), 0.0);
        // The second registration asks for 5 but must still answer 0: the existing record is
        // returned as it is, neither replaced nor added to.
        a = send("POST", "/sku/inventory", "ProductId=156&Quantity=5&Custom=", "application/x-www-form-urlencoded", m_token);
        QCOMPARE(a.status, 200);
        QCOMPARE(a.object().value("Quantity").toDouble(), 0.0);

        restart();
        // m_token is deliberately not renewed here. If the session had been lost, quantityOf would
        // find no data and return -1, so this also proves that the session was kept.
        QCOMPARE(qRound64(quantityOf(7) * 1000), qRound64((before + 0.75) * 1000));
        // 0 rather than -1 shows that the record registered above was stored.
        QVERIFY(quantityOf(156) == 0.0);
    }

    // Signs out a session of its own, so that m_token stays valid for the slots that follow. A
    // token that has been signed out gets the same 401004 as one that was never issued.
    void signOutEndsSession()
    {
        const QString token = signIn();
        QCOMPARE(send("GET", "/sku/products", {}, {}, token).status, 200);
        const Answer a = send("DELETE", "/session", {}, "text/plain;charset=utf-8", token);
        QCOMPARE(a.status, 200);
        const Answer after = send("GET", "/sku/products", {}, {}, token);
        QCOMPARE(after.status, 401);
        QCOMPARE(after.object().value("Code").toInt(), 401004);
        // Other sessions stay open.
        QCOMPARE(send("GET", "/sku/products", {}, {}, m_token).status, 200);
    }

    // A new data file seeded with a chosen number of stocked goods: that many stock records
    // (numbered copies after the standard goods, found by the same initials) and ten goods
    // without stock; an existing file keeps what it holds.
    void stockedGoodsOption()
    {
        // A second data file, so the option is tested on a new database while the stock in
        // backend.sqlite stays untouched.
        const QString file = m_dir.filePath(QStringLiteral("many.sqlite"));
        auto start = [&](const QString &count) {
            auto backend = std::make_unique<BackendProcess>(file, QStringList{"--stocked-goods", count});
            QString error;
            // QVERIFY returns without a value and so cannot be used in a lambda that returns the
            // backend. A failed start is only logged here and then shows in the totals checked
            // below.
            if (!backend->start(&error))
                qWarning("%s", qPrintable(error));
            return backend;
        };
        auto totalOf = [&](const QString &path) {
            return send("GET", path, {}, {}, m_token).object().value(QStringLiteral("Total")).toInt();
        };
        // Parks the shared backend while m_backend points to the one under test, because send()
        // and signIn() work only on m_backend. Both it and a matching token are put back at the
        // end.
        std::unique_ptr<BackendProcess> saved = std::move(m_backend);
        m_backend = start(QStringLiteral("400"));
        m_token = signIn();
        QCOMPARE(totalOf("/sku/inventorys?page_index=0&page_size=60&product_name=&pinyin="), 400);
        QCOMPARE(totalOf("/sku/products?page_index=0&page_size=60&name=&code=&barcode=&pinyin="), 410);
        // Page 6 starts after 6 * 60 = 360 records, so 40 of the 400 remain, the last of them for
        // product 400.
        const QJsonArray last = send("GET", "/sku/inventorys?page_index=6&page_size=60&product_name=&pinyin=", {}, {}, m_token)
                                    .object().value("Data").toArray();
        QCOMPARE(last.size(), 400 - 6 * 60);
        QCOMPARE(last.last().toObject().value("ProductId").toInt(), 400);
        QVERIFY(last.last().toObject().value("ImgUrl").toString().endsWith(".png"));
        // ImgUrl is absolute and send() puts the base URL in front itself, so that part is cut off
        // first.
        QCOMPARE(send("GET", last.last().toObject().value("ImgUrl").toString().mid(m_backend->baseUrl().size())).status, 200);
        // 苹果, 精品苹果 … and their numbered copies 苹果2, 精品苹果2 …
        const QJsonArray apples = send("GET", "/sku/inventorys?page_index=0&page_size=60&product_name=%E8%8B%B9%E6%9E%9C2&pinyin=",
                                       {}, {}, m_token).object().value("Data").toArray();
        QVERIFY(!apples.isEmpty());
        QCOMPARE(apples.first().toObject().value("ProductName").toString(), QStringLiteral("苹果2"));
        QVERIFY(totalOf("/sku/inventorys?page_index=0&page_size=60&product_name=&pinyin=PG") >= 6);
        // Product 401 is one of the ten goods without stock. Stock-in does not create a missing
        // record, so it answers 404; POST /sku/inventory is the call that creates one.
        QCOMPARE(send("POST", "/sku/add_inventory", "ProductId=401&Quantity=1", "application/x-www-form-urlencoded",
                      m_token).status, 404);

        // Seeding happens once: a later start with another count changes nothing.
        m_backend = start(QStringLiteral("20"));
        m_token = signIn();
        QCOMPARE(totalOf("/sku/inventorys?page_index=0&page_size=60&product_name=&pinyin="), 400);

        m_backend = std::move(saved);
        // The token in hand belongs to many.sqlite, which the restored backend does not use, so a
        // new session is opened on backend.sqlite.
        m_token = signIn();
    }

    // Each row has one argument that is wrong or missing, so a refusal can be put down to that
    // argument.
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("stocked goods not a number") << QStringList{"--port", "0", "--data", "y.sqlite", "--stocked-goods", "many"};
        QTest::newRow("stocked goods negative") << QStringList{"--port", "0", "--data", "y.sqlite", "--stocked-goods", "-5"};
        QTest::newRow("no data file") << QStringList{"--port", "0"};
        QTest::newRow("port not a number") << QStringList{"--port", "eighty", "--data", "x.sqlite"};
        QTest::newRow("data file in a missing folder") << QStringList{"--port", "0", "--data", "/nonexistent/dir/x.sqlite"};
    }

    // Runs the program directly rather than through BackendProcess, as it is expected to exit by
    // itself. Both a positive exit code and the program's own prefix on its error output are
    // required, so an exit without a message fails too.
    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QByteArray err;
        const int code = TestSupport::runProgram(TestSupport::buildDir() + "/kelmor-backend", arguments, m_dir.path(),
                                                 10000, nullptr, &err);
        QVERIFY2(code > 0, qPrintable(QString::number(code)));
        QVERIFY(err.contains("kelmor-backend:"));
    }
};

// Sets up a QCoreApplication without any GUI, which the event loop in send() needs. The moc file
// is included after it because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestBackend)
#include "tst_backend.moc"
