/*
 * Turns HTTP requests into calls on the store and the store's results into JSON or PNG replies.
 * Each request enters through dispatch(), which checks the path prefix, serves pictures, looks up
 * path and method in a route table and checks the session before it calls an endpoint method.
 * Endpoint methods validate their input first and return a Reply value, which the handler set in
 * the constructor writes out. The server keeps no request state of its own; sessions and stock
 * live in the store.
 */
#include "BackendServer.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QUrlQuery>

#include <cmath>
#include <optional>

namespace {

using Method = QHttpServerRequest::Method;

const QString kBadRequest = QStringLiteral("参数错误");

// Header names are compared without regard to case, as HTTP requires. The first match wins, and a
// missing header gives an empty value.
QByteArray headerValue(const QHttpServerRequest &request, const QByteArray &name)
{
    const auto headers = request.headers();
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

QString bearerToken(const QHttpServerRequest &request)
{
    const QByteArray value = headerValue(request, "Authorization").trimmed();
    // The trailing space is part of the test, so a header with the scheme alone yields no token.
    // The seven characters cut off below are the scheme and that space.
    if (!value.startsWith("Bearer ") && !value.startsWith("bearer "))
        return {};
    return QString::fromUtf8(value.mid(7).trimmed());
}

// application/x-www-form-urlencoded as browsers and the program write it: '+' is a space.
QHash<QString, QString> parseForm(const QByteArray &body)
{
    QHash<QString, QString> out;
    if (body.isEmpty())
        return out;
    const QList<QByteArray> pairs = body.split('&');
    for (const QByteArray &pair : pairs) {
        if (pair.isEmpty())
            continue;
        // Splits at the first equals sign only, so a=b=c gives the value "b=c"; a pair without one
        // becomes a key with an empty value.
        const int eq = pair.indexOf('=');
        QByteArray key = eq < 0 ? pair : pair.left(eq);
        QByteArray value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        // Must come before percent decoding, or an encoded plus would turn into a space too:
        // 1%2B2+3 decodes to "1+2 3".
        key.replace('+', ' ');
        value.replace('+', ' ');
        // A field sent twice keeps its last value.
        out.insert(QString::fromUtf8(QByteArray::fromPercentEncoding(key)),
                   QString::fromUtf8(QByteArray::fromPercentEncoding(value)));
    }
    return out;
}

// A non-negative whole number, or nullopt when the text is anything else.
std::optional<qint64> wholeNumber(const QString &text, qint64 max)
{
    // Twelve digits always fit a qint64, so the conversion below cannot overflow. Signs, decimals
    // and empty text fail the match, which also makes a missing field invalid.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,12}$"));
    const QString t = text.trimmed();
    if (!digits.match(t).hasMatch())
        return std::nullopt;
    const qint64 v = t.toLongLong();
    if (v > max)
        return std::nullopt;
    return v;
}

// A quantity text in thousandths ("1.25" -> 1250), or nullopt when it is not a number.
std::optional<qint64> quantityMilli(const QString &text)
{
    // Accepts a leading minus, up to nine whole digits and up to six decimals, but no exponent.
    // Digits past the third decimal are rounded to the nearest thousandth: "1.2346" gives 1235 and
    // "-0.5" gives -500.
    static const QRegularExpression number(QStringLiteral("^-?[0-9]{1,9}(\\.[0-9]{1,6})?$"));
    const QString t = text.trimmed();
    if (!number.match(t).hasMatch())
        return std::nullopt;
    const double v = t.toDouble();
    if (!std::isfinite(v))
        return std::nullopt;
    return qint64(std::llround(v * 1000.0));
}

QString queryValue(const QUrlQuery &query, const QString &key)
{
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

} // namespace

BackendServer::BackendServer(BackendStore *store, QObject *parent)
    : QObject(parent), m_store(store)
{
    // No routes are registered on the HTTP server here, so its handler for unmatched requests
    // receives them all and dispatch() decides alone.
    m_server.setMissingHandler([this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
        const Reply reply = dispatch(request);
        responder.write(reply.body, reply.contentType, QHttpServerResponder::StatusCode(reply.status));
    });
}

quint16 BackendServer::listen(quint16 port)
{
    const quint16 bound = m_server.listen(QHostAddress::LocalHost, port);
    if (bound)
        m_store->setImageBaseUrl(QStringLiteral("http://127.0.0.1:%1%2/images/").arg(bound).arg(QLatin1String(pathPrefix())));
    return bound;
}

BackendServer::Reply BackendServer::json(const QJsonObject &object, int status)
{
    Reply r;
    r.status = status;
    r.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return r;
}

BackendServer::Reply BackendServer::error(int status, int code, const QString &message)
{
    // A status without a backend code of its own carries the message alone.
    QJsonObject body{{QStringLiteral("Msg"), message}};
    // A code of 0 means there is none, and the field is left out of the body.
    if (code)
        body.insert(QStringLiteral("Code"), code);
    return json(body, status);
}

// Msg is the same for all malformed input; Detail names the field or rule that failed.
BackendServer::Reply BackendServer::badRequest(const QString &detail)
{
    return json(QJsonObject{{QStringLiteral("Code"), 400000}, {QStringLiteral("Msg"), kBadRequest},
                            {QStringLiteral("Detail"), detail}},
                400);
}

BackendServer::Reply BackendServer::dispatch(const QHttpServerRequest &request)
{
    const QString prefix = QLatin1String(pathPrefix());
    const QString fullPath = request.url().path();
    // The slash is part of the comparison, so /v1x/session is refused. The cut below keeps it, and
    // /v1/session becomes /session.
    if (!fullPath.startsWith(prefix + QLatin1Char('/')))
        return error(404, 404900, QStringLiteral("记录不存在"));
    const QString path = fullPath.mid(prefix.size());
    const Method method = request.method();

    struct Route {
        const char *path;
        Method method;
        bool needsSession;
    };
    // One entry for each pair of path and method; a path may appear several times. A new entry
    // also needs its own branch at the end of this method, because the last return takes whatever
    // is left.
    static const Route routes[] = {
        {"/session", Method::Post, false},
        {"/session", Method::Delete, true},
        {"/sku/products", Method::Get, true},
        {"/sku/inventorys", Method::Get, true},
        {"/sku/inventory", Method::Post, true},
        {"/sku/add_inventory", Method::Post, true},
        {"/sku/sub_inventory", Method::Post, true},
    };

    // Pictures are fetched by image elements, which send no session token.
    static const QRegularExpression imagePath(QStringLiteral("^/images/([a-z]+(-[0-9]{1,9})?)\\.png$"));
    // Matched before the route table, so the session check does not apply. The captured name
    // leaves out folder and extension: /images/product-12.png asks the store for "product-12".
    const auto imageMatch = imagePath.match(path);
    if (imageMatch.hasMatch()) {
        if (method != Method::Get)
            return error(405, 0, QStringLiteral("请求方式错误"));
        return image(imageMatch.captured(1));
    }

    bool pathKnown = false;
    const Route *route = nullptr;
    // Keeps two answers apart: a path absent from the table gives 404, while a known path with
    // another method, such as GET on /session, gives 405.
    for (const Route &r : routes) {
        if (path == QLatin1String(r.path)) {
            pathKnown = true;
            if (r.method == method)
                route = &r;
        }
    }
    if (!pathKnown)
        return error(404, 404900, QStringLiteral("记录不存在"));
    if (!route)
        return error(405, 0, QStringLiteral("请求方式错误"));

    QString token;
    if (route->needsSession) {
        // The two failures have separate codes: 401000 when no token was sent, 401004 when the
        // store does not know the one sent.
        token = bearerToken(request);
        if (token.isEmpty())
            return error(401, 401000, QStringLiteral("未授权"));
        if (!m_store->userForToken(token))
            return error(401, 401004, QStringLiteral("访问令牌错误"));
    }

    if (path == QLatin1String("/session"))
        return method == Method::Post ? signIn(request) : signOut(token);
    if (path == QLatin1String("/sku/products"))
        return productList(request);
    if (path == QLatin1String("/sku/inventorys"))
        return stockList(request);
    if (path == QLatin1String("/sku/inventory"))
        return createStock(request);
    if (path == QLatin1String("/sku/add_inventory"))
        return changeStock(request, 1);
    // Only /sku/sub_inventory is left here, since the table check has already refused every other
    // path.
    return changeStock(request, -1);
}

BackendServer::Reply BackendServer::signIn(const QHttpServerRequest &request)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(request.body(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        return badRequest(QStringLiteral("body is not a JSON object"));
    const QJsonObject body = doc.object();
    const QJsonValue phone = body.value(QStringLiteral("phoneNumber"));
    const QJsonValue password = body.value(QStringLiteral("password"));
    // A value of another JSON type is refused rather than converted, so a phone number sent as a
    // number gives 400.
    if (!phone.isString() || phone.toString().isEmpty())
        return badRequest(QStringLiteral("phoneNumber must be a non-empty text"));
    if (!password.isString() || password.toString().isEmpty())
        return badRequest(QStringLiteral("password must be a non-empty text"));

    // The store expects the password as a hex digest, not as plain text. An unknown phone number
    // and a wrong password get the same answer, so the reply does not tell which of them failed.
    const auto user = m_store->checkPassword(phone.toString(), password.toString());
    if (!user)
        return error(401, 401001, QStringLiteral("用户名不存在或密码错误"));
    // An empty token means that the session row could not be written.
    const QString token = m_store->createSession(user->id);
    if (token.isEmpty())
        return error(500, 500001, QStringLiteral("ID生成失败"));
    return json(QJsonObject{
        {QStringLiteral("Id"), user->id},
        {QStringLiteral("Token"), token},
        {QStringLiteral("NickName"), user->nickName},
        {QStringLiteral("PhoneNumber"), user->phoneNumber},
        {QStringLiteral("AvatarUrl"), user->avatarUrl},
    });
}

// Runs only after dispatch() has found the token in the store. The result of the deletion is not
// looked at, so the reply is the same either way.
BackendServer::Reply BackendServer::signOut(const QString &token)
{
    m_store->deleteSession(token);
    return json(QJsonObject{{QStringLiteral("Code"), 0}, {QStringLiteral("Msg"), QStringLiteral("ok")}});
}

namespace {

// A non-empty error means the request must be refused; index and size are then not to be used.
struct Paging {
    int index = 0;
    int size = 20;
    QString error;
};

Paging paging(const QUrlQuery &query)
{
    Paging p;
    const QString index = queryValue(query, QStringLiteral("page_index"));
    const QString size = queryValue(query, QStringLiteral("page_size"));
    // A missing or empty parameter keeps its default, page 0 and 20 records. The upper limits keep
    // both numbers within int; when both are wrong, the error about the size is the one reported.
    if (!index.isEmpty()) {
        const auto v = wholeNumber(index, 1000000);
        if (!v)
            p.error = QStringLiteral("page_index must be a whole number from 0");
        else
            p.index = int(*v);
    }
    if (!size.isEmpty()) {
        const auto v = wholeNumber(size, 500);
        if (!v || *v == 0)
            p.error = QStringLiteral("page_size must be a whole number from 1 to 500");
        else
            p.size = int(*v);
    }
    return p;
}

QJsonObject pageObject(const BackendStore::Page &page)
{
    return QJsonObject{{QStringLiteral("Total"), page.total}, {QStringLiteral("Data"), page.records}};
}

} // namespace

BackendServer::Reply BackendServer::productList(const QHttpServerRequest &request)
{
    const QUrlQuery query = request.query();
    const Paging p = paging(query);
    if (!p.error.isEmpty())
        return badRequest(p.error);
    // Blanks around the search texts are dropped, and a filter left empty does not restrict the
    // list.
    return json(pageObject(m_store->products(p.index, p.size, queryValue(query, QStringLiteral("name")).trimmed(),
                                             queryValue(query, QStringLiteral("code")).trimmed(),
                                             queryValue(query, QStringLiteral("barcode")).trimmed(),
                                             queryValue(query, QStringLiteral("pinyin")).trimmed())));
}

BackendServer::Reply BackendServer::stockList(const QHttpServerRequest &request)
{
    const QUrlQuery query = request.query();
    const Paging p = paging(query);
    if (!p.error.isEmpty())
        return badRequest(p.error);
    return json(pageObject(m_store->stock(p.index, p.size, queryValue(query, QStringLiteral("product_name")).trimmed(),
                                          queryValue(query, QStringLiteral("pinyin")).trimmed())));
}

namespace {

// The parsed body shared by the three stock endpoints. Its numbers are valid only while error is
// empty.
struct StockForm {
    qint64 productId = 0;
    qint64 quantityMilli = 0;
    QString custom;
    QString error;
};

StockForm stockForm(const QHttpServerRequest &request)
{
    StockForm f;
    // Lower-cased because media types ignore case; the prefix test below lets a charset parameter
    // follow.
    const QByteArray type = headerValue(request, "Content-Type").toLower();
    if (!type.startsWith("application/x-www-form-urlencoded")) {
        f.error = QStringLiteral("body must be a form (application/x-www-form-urlencoded)");
        return f;
    }
    const auto form = parseForm(request.body());
    // A missing field reads as an empty text, which is not a whole number, so it is refused in the
    // same way as a malformed one.
    const auto id = wholeNumber(form.value(QStringLiteral("ProductId")), 1000000000);
    if (!id || *id == 0) {
        f.error = QStringLiteral("ProductId must be a whole number from 1");
        return f;
    }
    const auto qty = quantityMilli(form.value(QStringLiteral("Quantity")));
    if (!qty) {
        f.error = QStringLiteral("Quantity must be a number");
        return f;
    }
    f.productId = *id;
    f.quantityMilli = *qty;
    f.custom = form.value(QStringLiteral("Custom"));
    return f;
}

} // namespace

BackendServer::Reply BackendServer::createStock(const QHttpServerRequest &request)
{
    const StockForm f = stockForm(request);
    if (!f.error.isEmpty())
        return badRequest(f.error);
    QJsonObject record;
    // The record is passed on by reference, so the reply sees what the store has written into it:
    // the store call finishes before stockReply() starts.
    return stockReply(m_store->createStock(f.productId, f.quantityMilli, f.custom, &record), record);
}

BackendServer::Reply BackendServer::changeStock(const QHttpServerRequest &request, int sign)
{
    const StockForm f = stockForm(request);
    if (!f.error.isEmpty())
        return badRequest(f.error);
    QJsonObject record;
    // The sign turns one code path into two endpoints: a quantity of "1.5" becomes +1500 for
    // add_inventory and -1500 for sub_inventory.
    return stockReply(m_store->changeStock(f.productId, sign * f.quantityMilli, &record), record);
}

BackendServer::Reply BackendServer::stockReply(BackendStore::StockResult result, const QJsonObject &record)
{
    // A product that does not exist and one without a stock record share the same 404. Failed
    // leaves the switch and ends in the 500 below.
    switch (result) {
    case BackendStore::StockResult::Ok:
        return json(record);
    case BackendStore::StockResult::UnknownProduct:
    case BackendStore::StockResult::NoStockRecord:
        return error(404, 404900, QStringLiteral("记录不存在"));
    case BackendStore::StockResult::Failed:
        break;
    }
    return error(500, 500001, QStringLiteral("ID生成失败"));
}

BackendServer::Reply BackendServer::image(const QString &name)
{
    const QByteArray png = m_store->image(name);
    // The store returns empty bytes both for an unknown name and for a failed query, and both are
    // answered as not found.
    if (png.isEmpty())
        return error(404, 404900, QStringLiteral("记录不存在"));
    Reply r;
    r.body = png;
    r.contentType = "image/png";
    return r;
}
