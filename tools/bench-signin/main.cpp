// kelmor-bench-signin [--runs N]
//
// Starts the program's own start-up N times with remember on (the phone number from the
// settings, the password from the credential store) and N times with remember off,
// alternating, and takes from each child the time from its start to the first frame that shows
// the sign-in page (filled, when remember is on). Prints the medians and the ratio on/off.
// Needs a Secret Service on the session bus; scripts/with-keyring.sh gives a private one.
// The entry it writes lives under a service name of its own and is removed at the end.
#include "CredentialStore.h"
#include "SettingsStore.h"
#include "Startup.h"
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

const char kPassword[] = "bench-password";

qint64 monotonicNs()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

QObject *findNamed(QObject *from, const char *name)
{
    return from ? from->findChild<QObject *>(QLatin1String(name)) : nullptr;
}

int runChild(int argc, char **argv, bool remember)
{
    QGuiApplication app(argc, argv);
    Kelmor::setApplicationIdentity();
    QQmlApplicationEngine engine;
    Kelmor::exitOnCreationFailure(engine, app);
    Kelmor::loadRoot(engine);
    if (engine.rootObjects().isEmpty())
        return 2;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window)
        return 2;
    QObject *stack = findNamed(window, "stack");
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [window, stack, remember] {
        auto *page = stack ? qvariant_cast<QObject *>(stack->property("currentItem")) : nullptr;
        if (!page || page->objectName() != QLatin1String("loginPage"))
            return;
        QObject *password = findNamed(page, "passwordField");
        const QString text = password ? password->property("text").toString() : QString();
        if (remember != (text == QLatin1String(kPassword))) {
            std::printf("wrong fields\n");
            std::fflush(stdout);
            QCoreApplication::exit(4);
            return;
        }
        std::printf("frame %lld\n", monotonicNs());
        std::fflush(stdout);
        QObject::disconnect(window, &QQuickWindow::frameSwapped, window, nullptr);
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    });
    QTimer::singleShot(60000, &app, [] { QCoreApplication::exit(3); });
    return app.exec();
}

QString g_runtimeDir;

bool runOnce(const QString &self, bool remember, const QString &configHome, double *ms)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    if (!env.contains(QStringLiteral("XDG_RUNTIME_DIR")))
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), g_runtimeDir);
    if (!env.contains(QStringLiteral("DISPLAY")) && !env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const qint64 started = monotonicNs();
    child.start(self, { QStringLiteral("--child"), remember ? QStringLiteral("on") : QStringLiteral("off") });
    if (!child.waitForFinished(90000) || child.exitCode() != 0)
        return false;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() == 2 && f[0] == "frame") {
            *ms = double(f[1].toLongLong() - started) / 1e6;
            return true;
        }
    }
    return false;
}

using BenchSupport::median;

// Settings of one mode, written by a child of its own: the settings location is fixed for a
// process at its first use.
int writeSettings(int argc, char **argv, bool remember)
{
    QCoreApplication app(argc, argv);
    Kelmor::setApplicationIdentity();
    SettingsStore store(nullptr);
    store.clear();
    if (remember) {
        store.setValue(QStringLiteral("login/remember"), true);
        store.setValue(QStringLiteral("login/phoneNumber"), QStringLiteral("13800138000"));
    }
    return 0;
}

bool prepare(const QString &self, bool remember, const QString &configHome)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    child.setProcessEnvironment(env);
    child.start(self, { QStringLiteral("--write"), remember ? QStringLiteral("on") : QStringLiteral("off") });
    return child.waitForFinished(30000) && child.exitCode() == 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Children and parent share a service name that no real entry uses.
    if (!qEnvironmentVariableIsSet("KELMOR_CREDENTIAL_SERVICE"))
        qputenv("KELMOR_CREDENTIAL_SERVICE", QByteArray("Kelmor-bench-signin"));
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0)
        return runChild(argc, argv, std::strcmp(argv[2], "on") == 0);
    if (argc == 3 && std::strcmp(argv[1], "--write") == 0)
        return writeSettings(argc, argv, std::strcmp(argv[2], "on") == 0);

    QCoreApplication app(argc, argv);
    Kelmor::setApplicationIdentity();
    int runs = 7;
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--runs"));
    if (at >= 0 && at + 1 < args.size())
        runs = std::max(1, args[at + 1].toInt());

    CredentialStore *credentials = CredentialStore::create(nullptr, nullptr);
    if (!credentials->setValue(QStringLiteral("login/password"), QString::fromLatin1(kPassword))) {
        std::fprintf(stderr, "bench-signin: no credential store; run it under scripts/with-keyring.sh DIR ...\n");
        return 1;
    }
    QTemporaryDir onConfig, offConfig, runtime;
    QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    g_runtimeDir = runtime.path();
    if (!prepare(app.applicationFilePath(), true, onConfig.path()) || !prepare(app.applicationFilePath(), false, offConfig.path())) {
        std::fprintf(stderr, "bench-signin: could not write the settings\n");
        credentials->remove(QStringLiteral("login/password"));
        return 1;
    }

    QList<double> onMs, offMs;
    bool ok = true;
    for (int i = 0; i < runs && ok; ++i) {
        double on = 0, off = 0;
        ok = runOnce(app.applicationFilePath(), false, offConfig.path(), &off)
             && runOnce(app.applicationFilePath(), true, onConfig.path(), &on);
        onMs << on;
        offMs << off;
    }
    credentials->remove(QStringLiteral("login/password"));
    if (!ok) {
        std::fprintf(stderr, "bench-signin: a child did not reach its first frame\n");
        return 1;
    }
    const double on = median(onMs), off = median(offMs);
    std::printf("runs: %d each (medians)\n", runs);
    std::printf("first frame of the sign-in page: remember on (password from the keyring) %.0f ms, remember off %.0f ms, ratio %.3f\n",
                on, off, on / off);
    return 0;
}
