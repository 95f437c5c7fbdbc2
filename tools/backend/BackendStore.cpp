/*
 * Keeps users, sessions, products, stock and pictures in an SQLite database and returns records as
 * JSON objects ready to send. open() must succeed first, since it registers the named connection
 * that the other methods look up and creates the tables; seedIfEmpty() then fills a new database
 * once, in a single transaction. Quantities are stored as whole thousandths and become decimals
 * only when a row is turned into JSON. List queries build one filter and use it both for the total
 * and for the requested page.
 */
#include "BackendStore.h"

#include "SeedData.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

namespace {

// The count is not stored with the hashes, so changing it makes the passwords in existing data
// files fail.
constexpr int kPbkdf2Iterations = 20000;

// Draws from the operating system's generator, because the results serve as password salts and
// session tokens. The bound is exclusive, giving byte values from 0 to 255.
QByteArray randomBytes(int count)
{
    QByteArray out(count, Qt::Uninitialized);
    QRandomGenerator *gen = QRandomGenerator::system();
    for (int i = 0; i < count; ++i)
        out[i] = char(gen->bounded(256));
    return out;
}

// Stored session keys are digests, so a copy of the data file holds no usable token.
QString tokenKey(const QString &token)
{
    return QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

bool constantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    // Collects the differences of all bytes instead of stopping at the first, so the time taken
    // does not show how many leading bytes agree.
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

QString likePattern(const QString &text)
{
    QString escaped = text;
    // The backslash has to be escaped first, or the ones added for the wildcards would be doubled.
    // The text 5%_a becomes %5\%\_a%, which finds those characters literally anywhere in a column.
    // Queries using the pattern must name the backslash in an ESCAPE clause.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

// A null text binds as SQL NULL; the text columns hold the empty text instead.
QString nonNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// Runs a prepared query and fills in the error text on failure; error may be null.
bool exec(QSqlQuery &q, QString *error)
{
    if (q.exec())
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

} // namespace

// Qt keeps connections in a global table by name, so a random name lets several stores exist at
// once without replacing each other's connection.
BackendStore::BackendStore()
    : m_connection(QStringLiteral("kelmor-backend-%1").arg(QUuid::createUuid().toString(QUuid::WithoutBraces)))
{
}

BackendStore::~BackendStore()
{
    {
        // The inner block destroys this handle before removeDatabase(), which requires that no
        // copy of the connection is still in use. Passing false avoids opening a closed connection
        // just to close it.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

bool BackendStore::open(const QString &path, QString *error)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(path);
    if (!db.open()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    // Runs at each open. Foreign key checks are a setting of the connection, not of the file, and
    // must be switched on every time. The tables are created only when absent, so a changed
    // definition here does not alter an existing file.
    const char *schema[] = {
        "PRAGMA foreign_keys = ON",
        "CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT)",
        "CREATE TABLE IF NOT EXISTS users (id INTEGER PRIMARY KEY, phone TEXT UNIQUE NOT NULL,"
        " nick TEXT NOT NULL, avatar TEXT NOT NULL, salt BLOB NOT NULL, hash BLOB NOT NULL)",
        "CREATE TABLE IF NOT EXISTS sessions (token_key TEXT PRIMARY KEY, user_id INTEGER NOT NULL"
        " REFERENCES users(id), created_at INTEGER NOT NULL)",
        "CREATE TABLE IF NOT EXISTS products (id INTEGER PRIMARY KEY, name TEXT NOT NULL, pinyin TEXT NOT NULL,"
        " initials TEXT NOT NULL, unit_type TEXT NOT NULL, unit_price REAL NOT NULL, code TEXT NOT NULL,"
        " barcode TEXT NOT NULL, image TEXT NOT NULL)",
        "CREATE TABLE IF NOT EXISTS stock (id INTEGER PRIMARY KEY, product_id INTEGER UNIQUE NOT NULL"
        " REFERENCES products(id), quantity_milli INTEGER NOT NULL, custom TEXT NOT NULL, updated_at INTEGER NOT NULL)",
        "CREATE TABLE IF NOT EXISTS images (name TEXT PRIMARY KEY, png BLOB NOT NULL)",
    };
    for (const char *statement : schema) {
        // Each statement gets a query of its own, since the SQLite driver runs one statement per
        // call.
        QSqlQuery q(db);
        if (!q.exec(QString::fromLatin1(statement))) {
            if (error)
                *error = q.lastError().text();
            return false;
        }
    }
    return true;
}

QByteArray BackendStore::passwordHash(const QString &passwordDigest, const QByteArray &salt)
{
    // Upper-casing makes the hex digest match in whichever case the client writes it. The result
    // is 32 bytes long and depends on the user's salt, so equal passwords give different hashes.
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, passwordDigest.toUpper().toUtf8(), salt,
                                              kPbkdf2Iterations, 32);
}

bool BackendStore::seedIfEmpty(const QString &demoPhone, const QString &demoPassword, QString *error, int stockedGoods)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection);
    {
        // The block ends this query before the transaction below begins. A marker row means that
        // seeding was completed earlier, and the data is left as it is.
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT value FROM meta WHERE key = ?"));
        q.addBindValue(QStringLiteral("seeded"));
        if (!exec(q, error))
            return false;
        if (q.next())
            return true;
    }
    if (!db.transaction()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    // Undoes all rows inserted so far, so a failed seeding leaves no marker and can be run again.
    auto fail = [&](QSqlQuery &q) {
        if (error)
            *error = q.lastError().text();
        db.rollback();
        return false;
    };

    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO images (name, png) VALUES (?, ?)"));
    q.addBindValue(QStringLiteral("avatar"));
    q.addBindValue(SeedData::avatarImagePng());
    if (!q.exec())
        return fail(q);

    const QByteArray salt = randomBytes(16);
    // Sign-in receives the MD5 hex digest of the password, not the password itself, so the seeded
    // one must be brought to the same form before it is salted and hashed.
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(demoPassword.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
    q.prepare(QStringLiteral("INSERT INTO users (phone, nick, avatar, salt, hash) VALUES (?, ?, ?, ?, ?)"));
    q.addBindValue(demoPhone);
    q.addBindValue(QStringLiteral("演示操作员"));
    q.addBindValue(QStringLiteral("avatar"));
    q.addBindValue(salt);
    q.addBindValue(passwordHash(digest, salt));
    if (!q.exec())
        return fail(q);

    // A negative number chooses the standard set of goods and its own stocked count. Otherwise
    // that many goods are stocked and a fixed number of unstocked ones follow them, so 0 gives
    // unstocked goods only.
    const int stocked = stockedGoods < 0 ? SeedData::stockedProductCount() : stockedGoods;
    const QList<SeedData::Product> goods = SeedData::products(
        stockedGoods < 0 ? SeedData::baseProductCount() : stocked + SeedData::kUnstockedProductCount);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (int i = 0; i < goods.size(); ++i) {
        const SeedData::Product &p = goods.at(i);
        // Product ids and picture names count from 1 while the list counts from 0: the first
        // product has id 1, and an imageOf of 4 refers to "product-5".
        const qint64 id = i + 1;
        const QString image = QStringLiteral("product-%1").arg(p.imageOf + 1);
        // Goods can share a picture. Only the product whose imageOf is its own index inserts it; a
        // second insert under the same name would break the primary key.
        if (p.imageOf == i) {
            q.prepare(QStringLiteral("INSERT INTO images (name, png) VALUES (?, ?)"));
            q.addBindValue(image);
            q.addBindValue(SeedData::productImagePng(p.imageSeed * 3 + i / 52));
            if (!q.exec())
                return fail(q);
        }
        q.prepare(QStringLiteral("INSERT INTO products (id, name, pinyin, initials, unit_type, unit_price, code,"
                                 " barcode, image) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        q.addBindValue(id);
        q.addBindValue(p.name);
        q.addBindValue(p.pinyin);
        q.addBindValue(p.initials);
        q.addBindValue(p.unitType);
        q.addBindValue(p.unitPrice);
        q.addBindValue(p.code);
        q.addBindValue(p.barcode);
        q.addBindValue(image);
        if (!q.exec())
            return fail(q);
        // Stocked goods come first in the list, so the later ones exist as products without a
        // stock record.
        if (i < stocked) {
            q.prepare(QStringLiteral("INSERT INTO stock (product_id, quantity_milli, custom, updated_at)"
                                     " VALUES (?, ?, ?, ?)"));
            q.addBindValue(id);
            // Spreads the amounts without random numbers, so each seeding gives the same stock.
            // The result lies from 500 to 50499 thousandths: index 0 gives 0.5, index 1 gives
            // 8.419 and index 7 gives 5.933.
            q.addBindValue(qint64((i * 7919) % 50000 + 500));
            q.addBindValue(nonNull(QString()));
            q.addBindValue(now);
            if (!q.exec())
                return fail(q);
        }
    }
    // Written in the same transaction as the data, so the marker can exist only together with the
    // complete set.
    q.prepare(QStringLiteral("INSERT INTO meta (key, value) VALUES (?, ?)"));
    q.addBindValue(QStringLiteral("seeded"));
    q.addBindValue(QStringLiteral("1"));
    if (!q.exec())
        return fail(q);
    if (!db.commit()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    return true;
}

// Tables hold bare picture names and the address is put together on reading, so a data file stays
// usable when the server listens on another port. An empty name gives no address.
QString BackendStore::imageUrl(const QString &name) const
{
    return name.isEmpty() ? QString() : m_imageBaseUrl + name + QStringLiteral(".png");
}

std::optional<BackendStore::User> BackendStore::checkPassword(const QString &phoneNumber,
                                                              const QString &passwordDigest) const
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("SELECT id, phone, nick, avatar, salt, hash FROM users WHERE phone = ?"));
    q.addBindValue(phoneNumber);
    // A failed query and an unknown phone number look the same to the caller.
    if (!q.exec() || !q.next())
        return std::nullopt;
    // Derives the hash again with the salt from the row and compares it with the stored one; the
    // plain hash order in the SELECT fixes the column numbers used here.
    if (!constantTimeEquals(passwordHash(passwordDigest, q.value(4).toByteArray()), q.value(5).toByteArray()))
        return std::nullopt;
    return User{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), imageUrl(q.value(3).toString())};
}

QString BackendStore::createSession(qint64 userId)
{
    // 32 random bytes give a token of 64 hex characters. Only its digest goes into the table, so
    // the returned text cannot be read back from the database later.
    const QString token = QString::fromLatin1(randomBytes(32).toHex());
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("INSERT INTO sessions (token_key, user_id, created_at) VALUES (?, ?, ?)"));
    q.addBindValue(tokenKey(token));
    q.addBindValue(userId);
    q.addBindValue(QDateTime::currentSecsSinceEpoch());
    // An empty text tells the caller that no session was stored.
    return q.exec() ? token : QString();
}

std::optional<BackendStore::User> BackendStore::userForToken(const QString &token) const
{
    if (token.isEmpty())
        return std::nullopt;
    QSqlQuery q(QSqlDatabase::database(m_connection));
    // The token is looked up by its digest, and the join fetches the user in the same query. No
    // row means that the session was deleted or never existed.
    q.prepare(QStringLiteral("SELECT u.id, u.phone, u.nick, u.avatar FROM sessions s JOIN users u ON u.id = s.user_id"
                             " WHERE s.token_key = ?"));
    q.addBindValue(tokenKey(token));
    if (!q.exec() || !q.next())
        return std::nullopt;
    return User{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), imageUrl(q.value(3).toString())};
}

bool BackendStore::deleteSession(const QString &token)
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("DELETE FROM sessions WHERE token_key = ?"));
    q.addBindValue(tokenKey(token));
    // True only when a session row was really removed; an unknown token gives false without being
    // a database error.
    return q.exec() && q.numRowsAffected() > 0;
}

namespace {

// Filter clauses and their values, kept together so the count and the page share them.
struct Filter {
    // Each clause must bring exactly as many values as it has question marks, in the same order,
    // because the values are later bound by position.
    QStringList clauses;
    QVariantList values;
    void add(const QString &clause, const QVariantList &vals)
    {
        clauses << clause;
        values << vals;
    }
    // Without clauses the result is empty and the query covers all rows. The leading space
    // separates it from the FROM part before it.
    QString where() const { return clauses.isEmpty() ? QString() : QStringLiteral(" WHERE ") + clauses.join(QStringLiteral(" AND ")); }
};

void addPinyin(Filter &f, const QString &pinyin)
{
    if (pinyin.isEmpty())
        return;
    const QString pattern = likePattern(pinyin.toLower());
    // The brackets keep the OR together when other clauses are joined with AND. The pattern is
    // given twice, once for each placeholder.
    f.add(QStringLiteral("(p.initials LIKE ? ESCAPE '\\' OR p.pinyin LIKE ? ESCAPE '\\')"), {pattern, pattern});
}

// Counts all matching rows, not just those of one page. The filter's clauses refer to products as
// p, so the FROM part has to define that alias. A failed query counts as 0.
qint64 countOf(QSqlDatabase db, const QString &from, const Filter &f)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT COUNT(*) ") + from + f.where());
    for (const QVariant &v : f.values)
        q.addBindValue(v);
    if (!q.exec() || !q.next())
        return 0;
    return q.value(0).toLongLong();
}

} // namespace

BackendStore::Page BackendStore::products(int pageIndex, int pageSize, const QString &name, const QString &code,
                                          const QString &barcode, const QString &pinyin) const
{
    QSqlDatabase db = QSqlDatabase::database(m_connection);
    Filter f;
    // The name matches anywhere in the text, while code and barcode must be equal to the stored
    // value. Filters given together must all hold.
    if (!name.isEmpty())
        f.add(QStringLiteral("p.name LIKE ? ESCAPE '\\'"), {likePattern(name)});
    if (!code.isEmpty())
        f.add(QStringLiteral("p.code = ?"), {code});
    if (!barcode.isEmpty())
        f.add(QStringLiteral("p.barcode = ?"), {barcode});
    addPinyin(f, pinyin);
    const QString from = QStringLiteral("FROM products p");
    Page page;
    page.total = countOf(db, from, f);
    QSqlQuery q(db);
    // Sorting by id gives the pages a fixed order; without it, rows could repeat or go missing
    // between pages.
    q.prepare(QStringLiteral("SELECT p.id, p.name, p.unit_type, p.unit_price, p.image, p.code, p.barcode ") + from
              + f.where() + QStringLiteral(" ORDER BY p.id LIMIT ? OFFSET ?"));
    for (const QVariant &v : f.values)
        q.addBindValue(v);
    // Page size and offset are bound last because their placeholders follow those of the filter.
    // Page index 2 with 20 records starts at offset 40; widening before the multiplication keeps
    // it from overflowing int.
    q.addBindValue(pageSize);
    q.addBindValue(qint64(pageIndex) * pageSize);
    // When this query fails the page has no records, but it still carries the total counted
    // before.
    if (q.exec()) {
        while (q.next()) {
            page.records.append(QJsonObject{
                {QStringLiteral("Id"), q.value(0).toLongLong()},
                {QStringLiteral("Name"), q.value(1).toString()},
                {QStringLiteral("UnitType"), q.value(2).toString()},
                {QStringLiteral("UnitPrice"), q.value(3).toDouble()},
                {QStringLiteral("ImgUrl"), imageUrl(q.value(4).toString())},
                {QStringLiteral("Code"), q.value(5).toString()},
                {QStringLiteral("Barcode"), q.value(6).toString()},
            });
        }
    }
    return page;
}

namespace {
// stockRow() reads these columns by number, so the order here and there must change together. The
// trailing space separates the list from the FROM part.
const char kStockColumns[] = "SELECT s.id, s.product_id, p.name, s.quantity_milli, p.unit_type, p.unit_price, p.image,"
                             " s.custom ";
const char kStockFrom[] = "FROM stock s JOIN products p ON p.id = s.product_id";
} // namespace

BackendStore::Page BackendStore::stock(int pageIndex, int pageSize, const QString &productName,
                                       const QString &pinyin) const
{
    QSqlDatabase db = QSqlDatabase::database(m_connection);
    Filter f;
    if (!productName.isEmpty())
        f.add(QStringLiteral("p.name LIKE ? ESCAPE '\\'"), {likePattern(productName)});
    addPinyin(f, pinyin);
    // Count and page use the same join, which is what lets the filter test columns of the product
    // while stock records are counted and sorted.
    const QString from = QString::fromLatin1(kStockFrom);
    Page page;
    page.total = countOf(db, from, f);
    QSqlQuery q(db);
    q.prepare(QString::fromLatin1(kStockColumns) + from + f.where() + QStringLiteral(" ORDER BY s.id LIMIT ? OFFSET ?"));
    for (const QVariant &v : f.values)
        q.addBindValue(v);
    q.addBindValue(pageSize);
    q.addBindValue(qint64(pageIndex) * pageSize);
    if (q.exec()) {
        // Uses the same conversion as single records, so a listed record and the one returned
        // after a change have the same fields.
        while (q.next())
            page.records.append(stockRow(q));
    }
    return page;
}

// Reads the record back from the table for replies after a write. An empty object stands for both
// a missing record and a failed query.
QJsonObject BackendStore::stockRecord(qint64 productId) const
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QString::fromLatin1(kStockColumns) + QString::fromLatin1(kStockFrom) + QStringLiteral(" WHERE s.product_id = ?"));
    q.addBindValue(productId);
    if (!q.exec() || !q.next())
        return {};
    return stockRow(q);
}

// One row of kStockColumns as the program reads a stock record.
QJsonObject BackendStore::stockRow(const QSqlQuery &q) const
{
    // Dividing by 1000.0 rather than 1000 keeps the decimals: a stored 1250 is sent as 1.25.
    return QJsonObject{
        {QStringLiteral("Id"), q.value(0).toLongLong()},
        {QStringLiteral("ProductId"), q.value(1).toLongLong()},
        {QStringLiteral("ProductName"), q.value(2).toString()},
        {QStringLiteral("Quantity"), q.value(3).toLongLong() / 1000.0},
        {QStringLiteral("UnitType"), q.value(4).toString()},
        {QStringLiteral("UnitPrice"), q.value(5).toDouble()},
        {QStringLiteral("ImgUrl"), imageUrl(q.value(6).toString())},
        {QStringLiteral("Custom"), q.value(7).toString()},
    };
}

// Why a stock change for this product cannot go ahead, or nothing when it can.
std::optional<BackendStore::StockResult> BackendStore::productProblem(qint64 productId) const
{
    // COUNT returns a row even when nothing matches, so having no row at all is a database failure
    // and not an unknown product.
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM products WHERE id = ?"));
    q.addBindValue(productId);
    if (!q.exec() || !q.next())
        return StockResult::Failed;
    if (q.value(0).toLongLong() == 0)
        return StockResult::UnknownProduct;
    return std::nullopt;
}

BackendStore::StockResult BackendStore::createStock(qint64 productId, qint64 quantityMilli, const QString &custom,
                                                    QJsonObject *record)
{
    // Checked before the insert so that a missing product is reported as such; the foreign key
    // alone would only show up as a failed query.
    if (const auto problem = productProblem(productId))
        return *problem;
    QSqlQuery q(QSqlDatabase::database(m_connection));
    // A product already in stock keeps its record: registering it again changes nothing.
    q.prepare(QStringLiteral("INSERT OR IGNORE INTO stock (product_id, quantity_milli, custom, updated_at)"
                             " VALUES (?, ?, ?, ?)"));
    q.addBindValue(productId);
    q.addBindValue(quantityMilli);
    q.addBindValue(nonNull(custom));
    q.addBindValue(QDateTime::currentSecsSinceEpoch());
    // An ignored insert also counts as success. It relies on product_id being unique, and the
    // record read next then shows the quantity and custom text stored earlier, not the ones passed
    // in.
    if (!q.exec())
        return StockResult::Failed;
    *record = stockRecord(productId);
    return StockResult::Ok;
}

BackendStore::StockResult BackendStore::changeStock(qint64 productId, qint64 deltaMilli, QJsonObject *record)
{
    if (const auto problem = productProblem(productId))
        return *problem;
    QSqlQuery q(QSqlDatabase::database(m_connection));
    // The database does the addition within one statement, so no separate read can go stale in
    // between. A stock of 1250 with a change of -500 becomes 750.
    q.prepare(QStringLiteral("UPDATE stock SET quantity_milli = quantity_milli + ?, updated_at = ? WHERE product_id = ?"));
    q.addBindValue(deltaMilli);
    q.addBindValue(QDateTime::currentSecsSinceEpoch());
    q.addBindValue(productId);
    if (!q.exec())
        return StockResult::Failed;
    // The product is known to exist by now, so no changed row means that it has no stock record
    // yet; a change does not create one.
    if (q.numRowsAffected() == 0)
        return StockResult::NoStockRecord;
    *record = stockRecord(productId);
    return StockResult::Ok;
}

// Returns empty bytes when the name is unknown or the query fails, which the HTTP side turns into
// a 404.
QByteArray BackendStore::image(const QString &name) const
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("SELECT png FROM images WHERE name = ?"));
    q.addBindValue(name);
    if (!q.exec() || !q.next())
        return {};
    return q.value(0).toByteArray();
}
