#include "SettingsStore.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QJSValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QSaveFile>
#include <QSettings>
#include <QVector>

#include <utility>

KELMOR_SINGLETON_DEFINE(SettingsStore)

namespace {

// Script objects and arrays arrive as QJSValue, which the platform store cannot keep.
QVariant storable(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QJSValue>())
        return value.value<QJSValue>().toVariant();
    return value;
}

QVariant fromJson(const QJsonValue &json)
{
    switch (json.type()) {
    case QJsonValue::String:
        return json.toString();
    case QJsonValue::Double:
        return json.toDouble();
    case QJsonValue::Bool:
        return json.toBool();
    case QJsonValue::Array:
        return json.toArray().toVariantList();
    case QJsonValue::Object:
        return json.toObject().toVariantMap();
    default:
        return QVariant();
    }
}

// Secrets belong to the credential store: an export never carries them, an import never
// brings them back into the plain settings (older versions kept them here).
bool isSecretKey(const QString &key)
{
    return key == QLatin1String("user/token") || key == QLatin1String("login/password");
}

} // namespace

SettingsStore::SettingsStore(QObject *parent)
    : QObject(parent)
    , m_settings(new QSettings(QSettings::NativeFormat, QSettings::UserScope,
                               QCoreApplication::organizationName(),
                               QCoreApplication::applicationName(), this))
{
}

SettingsStore::~SettingsStore()
{
    QMutexLocker lock(&m_mutex);
    if (m_settings) {
        m_settings->sync();
        delete m_settings;
        m_settings = nullptr;
    }
}

void SettingsStore::setValue(const QString &key, const QVariant &value)
{
    // An empty key names no setting, and its announcement would read as a clear of the store.
    if (key.isEmpty()) {
        qWarning().noquote() << "[Kelmor] SettingsStore.setValue: refusing an empty key";
        return;
    }
    const QVariant stored = storable(value);
    {
        QMutexLocker lock(&m_mutex);
        if (!m_settings)
            return;
        m_settings->setValue(key, stored);
        m_settings->sync();
    }
    emit valueChanged(key, stored);
}

QVariant SettingsStore::value(const QString &key, const QVariant &def) const
{
    QMutexLocker lock(&m_mutex);
    if (!m_settings)
        return def;
    return m_settings->value(key, def);
}

bool SettingsStore::contains(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    return m_settings && m_settings->contains(key);
}

void SettingsStore::remove(const QString &key)
{
    // QSettings removes every key for an empty one; a clear is clear()'s job.
    if (key.isEmpty()) {
        qWarning().noquote() << "[Kelmor] SettingsStore.remove: refusing an empty key";
        return;
    }
    {
        QMutexLocker lock(&m_mutex);
        if (!m_settings)
            return;
        m_settings->remove(key);
        m_settings->sync();
    }
    emit valueChanged(key, QVariant());
}

void SettingsStore::clear()
{
    {
        QMutexLocker lock(&m_mutex);
        if (!m_settings)
            return;
        m_settings->clear();
        m_settings->sync();
    }
    emit valueChanged(QString(), QVariant());
}

bool SettingsStore::saveToJson(const QString &filePath) const
{
    QMutexLocker lock(&m_mutex);
    if (!m_settings)
        return false;
    QJsonObject object;
    const QStringList keys = m_settings->allKeys();
    for (const QString &key : keys) {
        if (!isSecretKey(key))
            object.insert(key, QJsonValue::fromVariant(m_settings->value(key)));
    }

    // Written beside the target and renamed over it, so a failed export never leaves a
    // truncated file where a good one was.
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray data = QJsonDocument(object).toJson(QJsonDocument::Indented);
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool SettingsStore::loadFromJson(const QString &filePath, bool merge)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // Read one byte past the limit: devices and pipes report no size up front.
    const QByteArray data = file.read(kMaxImportBytes + 1);
    file.close();
    if (data.size() > kMaxImportBytes)
        return false;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject object = document.object();

    QVector<std::pair<QString, QVariant>> written;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_settings)
            return false;
        if (!merge)
            m_settings->clear();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            // An empty key would be announced as a clear of the whole store.
            if (it.key().isEmpty() || isSecretKey(it.key()))
                continue;
            const QVariant value = fromJson(it.value());
            m_settings->setValue(it.key(), value);
            written.append({ it.key(), value });
        }
        m_settings->sync();
    }
    for (const auto &[key, value] : std::as_const(written))
        emit valueChanged(key, value);
    return true;
}
