#include "CredentialStore.h"

#include <qt6keychain/keychain.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

KELMOR_SINGLETON_DEFINE(CredentialStore)

namespace {

struct Outcome {
    bool finished = false;
    QKeychain::Error error = QKeychain::NoError;
    QString errorString;
    QString text;
};

// Runs a job and waits for it at most timeoutMs. A job that has not finished by then is left
// to finish (and delete itself) on its own; its result is not used.
Outcome runJob(QKeychain::Job *job, int timeoutMs)
{
    Outcome outcome;
    job->setAutoDelete(true);
    // Never store secrets in plain settings when the keychain is not there.
    job->setInsecureFallback(false);
    QObject context;
    QObject::connect(job, &QKeychain::Job::finished, &context, [&outcome](QKeychain::Job *done) {
        outcome.finished = true;
        outcome.error = done->error();
        outcome.errorString = done->errorString();
        if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(done))
            outcome.text = read->textData();
    });
    // Wakes the wait below at the deadline even when nothing else happens.
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(timeoutMs);
    job->start();
    // Events are processed by hand rather than by a nested QEventLoop, which returns at once
    // once the application has been asked to exit. User input waits: a tap must not reach a
    // page that is still being set up.
    QDeadlineTimer deadline(timeoutMs);
    while (!outcome.finished && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    return outcome;
}

void warn(const char *what, const QString &key, const Outcome &outcome, int timeoutMs)
{
    if (!outcome.finished)
        qWarning("[Kelmor] CredentialStore: %s \"%s\" got no answer within %d ms", what, qUtf8Printable(key), timeoutMs);
    else
        qWarning("[Kelmor] CredentialStore: %s \"%s\" failed (%d): %s", what, qUtf8Printable(key), int(outcome.error),
                 qUtf8Printable(outcome.errorString));
}

} // namespace

CredentialStore::CredentialStore(QObject *parent)
    : QObject(parent)
    // Tests share one keyring and run side by side: each gets a service of its own.
    , m_service(qEnvironmentVariable("KELMOR_CREDENTIAL_SERVICE", QStringLiteral("Kelmor")))
{
}

QString CredentialStore::value(const QString &key)
{
    if (key.isEmpty()) {
        qWarning("[Kelmor] CredentialStore: refused a read without a key");
        return QString();
    }
    auto *job = new QKeychain::ReadPasswordJob(m_service, this);
    job->setKey(key);
    const Outcome outcome = runJob(job, m_timeoutMs);
    if (outcome.finished && outcome.error == QKeychain::NoError)
        return outcome.text;
    if (!(outcome.finished && outcome.error == QKeychain::EntryNotFound))
        warn("reading", key, outcome, m_timeoutMs);
    return QString();
}

bool CredentialStore::setValue(const QString &key, const QString &text)
{
    if (key.isEmpty()) {
        qWarning("[Kelmor] CredentialStore: refused a write without a key");
        return false;
    }
    auto *job = new QKeychain::WritePasswordJob(m_service, this);
    job->setKey(key);
    job->setTextData(text);
    const Outcome outcome = runJob(job, m_timeoutMs);
    if (outcome.finished && outcome.error == QKeychain::NoError)
        return true;
    warn("writing", key, outcome, m_timeoutMs);
    return false;
}

bool CredentialStore::remove(const QString &key)
{
    if (key.isEmpty()) {
        qWarning("[Kelmor] CredentialStore: refused a removal without a key");
        return false;
    }
    auto *job = new QKeychain::DeletePasswordJob(m_service, this);
    job->setKey(key);
    const Outcome outcome = runJob(job, m_timeoutMs);
    if (outcome.finished && (outcome.error == QKeychain::NoError || outcome.error == QKeychain::EntryNotFound))
        return true;
    warn("removing", key, outcome, m_timeoutMs);
    return false;
}
