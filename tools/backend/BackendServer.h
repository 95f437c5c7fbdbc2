#pragma once

#include "BackendStore.h"

#include <QHttpServer>
#include <QHttpServerResponder>
#include <QJsonObject>
#include <QObject>

// The stand-in's HTTP face: every request goes through one dispatcher so that unknown
// paths, wrong methods and malformed input all get the same error shape
// {"Code": six-digit code, "Msg": text} with the matching HTTP status.
class BackendServer : public QObject
{
    Q_OBJECT
public:
    explicit BackendServer(BackendStore *store, QObject *parent = nullptr);

    // Listens on 127.0.0.1 only; port 0 picks a free one. Returns the port, 0 on failure.
    quint16 listen(quint16 port);

    static constexpr const char *pathPrefix() { return "/v1"; }

private:
    struct Reply {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
    };

    Reply dispatch(const QHttpServerRequest &request);
    Reply signIn(const QHttpServerRequest &request);
    Reply signOut(const QString &token);
    Reply productList(const QHttpServerRequest &request);
    Reply stockList(const QHttpServerRequest &request);
    Reply createStock(const QHttpServerRequest &request);
    Reply changeStock(const QHttpServerRequest &request, int sign);
    Reply image(const QString &name);
    static Reply stockReply(BackendStore::StockResult result, const QJsonObject &record);

    static Reply json(const QJsonObject &object, int status = 200);
    static Reply error(int status, int code, const QString &message);
    static Reply badRequest(const QString &detail);

    BackendStore *m_store;
    QHttpServer m_server;
};
