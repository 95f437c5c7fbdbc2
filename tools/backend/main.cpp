// kelmor-backend: the backend stand-in for development and tests.
//   kelmor-backend --port N --data FILE.sqlite [--demo-phone P] [--demo-password W] [--stocked-goods N]
// Listens on 127.0.0.1 only. Port 0 picks a free port; the chosen one is printed as
// "listening on http://127.0.0.1:<port>/v1".
#include "BackendServer.h"
#include "BackendStore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("kelmor-backend"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Backend stand-in for the Kelmor weighing terminal"));
    parser.addHelpOption();
    QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (0: any free port)."),
                                  QStringLiteral("N"), QStringLiteral("8001"));
    QCommandLineOption dataOption(QStringLiteral("data"), QStringLiteral("SQLite file holding the data."),
                                  QStringLiteral("FILE"));
    // The demo operator is written only when the data file is first seeded.
    QCommandLineOption phoneOption(QStringLiteral("demo-phone"), QStringLiteral("Phone number of the demo operator."),
                                   QStringLiteral("PHONE"), QStringLiteral("13800138000"));
    QCommandLineOption passwordOption(QStringLiteral("demo-password"),
                                      QStringLiteral("Password of the demo operator."), QStringLiteral("PASSWORD"),
                                      QStringLiteral("kelmor123"));
    // Also only for a new data file: that many stocked goods (and ten without stock) instead
    // of the standard goods, for trying and measuring long stock lists.
    QCommandLineOption stockedOption(QStringLiteral("stocked-goods"),
                                     QStringLiteral("Seed a new data file with N stocked goods (and ten without stock)."),
                                     QStringLiteral("N"));
    parser.addOptions({portOption, dataOption, phoneOption, passwordOption, stockedOption});
    parser.process(app);

    QTextStream err(stderr);
    QTextStream out(stdout);
    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        err << "kelmor-backend: --port needs a number from 0 to 65535\n";
        return 2;
    }
    if (parser.value(dataOption).isEmpty()) {
        err << "kelmor-backend: --data FILE.sqlite is required\n";
        return 2;
    }

    int stockedGoods = -1;
    if (parser.isSet(stockedOption)) {
        bool ok = false;
        stockedGoods = parser.value(stockedOption).toInt(&ok);
        if (!ok || stockedGoods < 0 || stockedGoods > 100000) {
            err << "kelmor-backend: --stocked-goods needs a number from 0 to 100000\n";
            return 2;
        }
    }

    BackendStore store;
    QString error;
    if (!store.open(parser.value(dataOption), &error)
        || !store.seedIfEmpty(parser.value(phoneOption), parser.value(passwordOption), &error, stockedGoods)) {
        err << "kelmor-backend: cannot use " << parser.value(dataOption) << ": " << error << "\n";
        return 1;
    }

    BackendServer server(&store);
    const quint16 bound = server.listen(quint16(port));
    if (!bound) {
        err << "kelmor-backend: cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    out << "listening on http://127.0.0.1:" << bound << BackendServer::pathPrefix() << Qt::endl;
    return app.exec();
}
