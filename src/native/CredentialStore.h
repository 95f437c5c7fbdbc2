#pragma once

#include "Singleton.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Text secrets kept in the platform's protected per-user store (the Secret Service on Linux,
// through QtKeychain), one entry per key under the service name "Kelmor". Never falls back to
// plain settings. Every call waits for the store with a bounded time-out: the sign-in page
// fills its fields from here while it is being created. Failures leave a console warning that
// names the key, never the text, and read as empty or change nothing.
class CredentialStore : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    KELMOR_SINGLETON_FACTORY(CredentialStore)

public:
    static constexpr int kDefaultTimeoutMs = 3000;

    // No default argument: see SettingsStore.
    explicit CredentialStore(QObject *parent);

    // The stored text, or "" when there is none or the store cannot be reached.
    Q_INVOKABLE QString value(const QString &key);
    // Stores or replaces the text; false when the store refused or did not answer in time.
    Q_INVOKABLE bool setValue(const QString &key, const QString &text);
    // Deletes the entry; an absent entry counts as removed.
    Q_INVOKABLE bool remove(const QString &key);

    QString service() const { return m_service; }
    int timeoutMs() const { return m_timeoutMs; }
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }

private:
    QString m_service;
    int m_timeoutMs = kDefaultTimeoutMs;
};
