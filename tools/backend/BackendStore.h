#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <optional>

// The stand-in's data in one SQLite file: users, sessions, products with pictures, stock.
// Every statement binds its values; nothing from a request is put into SQL text.
class BackendStore
{
public:
    struct User {
        qint64 id = 0;
        QString phoneNumber;
        QString nickName;
        QString avatarUrl;
    };
    struct Page {
        qint64 total = 0;
        QJsonArray records;
    };
    enum class StockResult { Ok, UnknownProduct, NoStockRecord, Failed };

    BackendStore();
    ~BackendStore();
    BackendStore(const BackendStore &) = delete;
    BackendStore &operator=(const BackendStore &) = delete;

    bool open(const QString &path, QString *error);
    // Fills an empty file with the demo operator, the goods and their stock; a file that
    // was seeded before is left as it is. stockedGoods < 0: the standard goods, all but ten
    // stocked; otherwise that many stocked goods and ten more without stock.
    bool seedIfEmpty(const QString &demoPhone, const QString &demoPassword, QString *error, int stockedGoods = -1);

    // Absolute address under which pictures are served, e.g. http://127.0.0.1:8001/v1/images/
    void setImageBaseUrl(const QString &url) { m_imageBaseUrl = url; }

    // passwordDigest is what the program sends: the upper-case MD5 hex of the password.
    std::optional<User> checkPassword(const QString &phoneNumber, const QString &passwordDigest) const;
    QString createSession(qint64 userId);
    std::optional<User> userForToken(const QString &token) const;
    bool deleteSession(const QString &token);

    Page products(int pageIndex, int pageSize, const QString &name, const QString &code,
                  const QString &barcode, const QString &pinyin) const;
    Page stock(int pageIndex, int pageSize, const QString &productName, const QString &pinyin) const;

    StockResult createStock(qint64 productId, qint64 quantityMilli, const QString &custom, QJsonObject *record);
    StockResult changeStock(qint64 productId, qint64 deltaMilli, QJsonObject *record);

    QByteArray image(const QString &name) const;

    static QByteArray passwordHash(const QString &passwordDigest, const QByteArray &salt);

private:
    QJsonObject stockRecord(qint64 productId) const;
    QJsonObject stockRow(const QSqlQuery &q) const;
    std::optional<StockResult> productProblem(qint64 productId) const;
    QString imageUrl(const QString &name) const;

    QString m_connection;
    QString m_imageBaseUrl;
};
