#include "Platform/SettingsStore.h"

#include <QSettings>

bool SettingsStore::boolValue(const QString &key, bool defaultValue) const
{
    const auto v = value(key);
    if (!v) {
        return defaultValue;
    }
    // QSettings hands booleans back as text after a restart.
    if (v->metaType().id() == QMetaType::Bool) {
        return v->toBool();
    }
    if (v->metaType().id() == QMetaType::QString) {
        const QString s = v->toString();
        if (s == QLatin1String("true")) {
            return true;
        }
        if (s == QLatin1String("false")) {
            return false;
        }
    }
    return defaultValue;
}

QString SettingsStore::stringValue(const QString &key, const QString &defaultValue) const
{
    const auto v = value(key);
    if (!v || v->metaType().id() != QMetaType::QString) {
        return defaultValue;
    }
    return v->toString();
}

SettingsStore &SettingsStore::standard()
{
    static QSettingsStore store;
    return store;
}

QSettingsStore::QSettingsStore() : m_settings(std::make_unique<QSettings>()) {}

QSettingsStore::QSettingsStore(const QString &filePath)
    : m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat))
{}

QSettingsStore::~QSettingsStore() = default;

std::optional<QVariant> QSettingsStore::value(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    if (!m_settings->contains(key)) {
        return std::nullopt;
    }
    return m_settings->value(key);
}

void QSettingsStore::setValue(const QString &key, const QVariant &value)
{
    QMutexLocker lock(&m_mutex);
    m_settings->setValue(key, value);
    m_settings->sync();
}

void QSettingsStore::remove(const QString &key)
{
    QMutexLocker lock(&m_mutex);
    m_settings->remove(key);
    m_settings->sync();
}

std::optional<QVariant> InMemorySettingsStore::value(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd()) {
        return std::nullopt;
    }
    return *it;
}

void InMemorySettingsStore::setValue(const QString &key, const QVariant &value)
{
    QMutexLocker lock(&m_mutex);
    m_values.insert(key, value);
}

void InMemorySettingsStore::remove(const QString &key)
{
    QMutexLocker lock(&m_mutex);
    m_values.remove(key);
}
