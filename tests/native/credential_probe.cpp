// credential_probe read KEY | write KEY TEXT | remove KEY
// One credential-store call in a process of its own, for runs in an environment the test
// sets up (no session bus, say). Prints "result <value or ok/failed> ms <elapsed>".
#include "CredentialStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    CredentialStore *store = CredentialStore::create(nullptr, nullptr);
    QElapsedTimer timer;
    timer.start();
    QString result;
    if (args[1] == QLatin1String("read"))
        result = store->value(args[2]);
    else if (args[1] == QLatin1String("write") && args.size() > 3)
        result = store->setValue(args[2], args[3]) ? QStringLiteral("ok") : QStringLiteral("failed");
    else if (args[1] == QLatin1String("remove"))
        result = store->remove(args[2]) ? QStringLiteral("ok") : QStringLiteral("failed");
    else
        return 2;
    std::printf("result %s ms %lld\n", qUtf8Printable(result), qint64(timer.elapsed()));
    return 0;
}
