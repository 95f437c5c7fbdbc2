#pragma once

#include "Singleton.h"

#include <QMutex>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class QSettings;

// The one persistent key-value store: the platform's per-user settings in their native
// format. Every change is flushed at once and announced by valueChanged; a removal carries
// an invalid value, a clear of the whole store an empty key.
class SettingsStore : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    KELMOR_SINGLETON_FACTORY(SettingsStore)

public:
    // Imports larger than this are refused unread: settings files are a few kilobytes.
    static constexpr qint64 kMaxImportBytes = 4 * 1024 * 1024;

    // No default argument: a default-constructible class would make the engine build its own
    // instance on Qt 6.4 instead of asking create() for the process-wide one.
    explicit SettingsStore(QObject *parent);
    ~SettingsStore() override;

    Q_INVOKABLE void setValue(const QString &key, const QVariant &value);
    Q_INVOKABLE QVariant value(const QString &key, const QVariant &def = QVariant()) const;
    Q_INVOKABLE bool contains(const QString &key) const;
    Q_INVOKABLE void remove(const QString &key);
    Q_INVOKABLE void clear();

    Q_INVOKABLE bool saveToJson(const QString &filePath) const;
    Q_INVOKABLE bool loadFromJson(const QString &filePath, bool merge = true);

signals:
    void valueChanged(const QString &key, const QVariant &value);

private:
    mutable QMutex m_mutex;
    QSettings *m_settings = nullptr;
};
