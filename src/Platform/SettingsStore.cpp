/*
 * Stores user settings behind one interface with two backings, a QSettings file and an in-memory
 * hash, each guarding its data with its own mutex. The typed readers in the base class build on
 * value(), which tells an absent key (nullopt) from a stored empty one.
 */
#include "Platform/SettingsStore.h"

#include <QSettings>
#include <QStringList>

namespace {

// The spellings a hand-edited settings file holds for a switch.
std::optional<bool> parsedBool(const QString &text)
{
    static const QStringList trueWords = {QStringLiteral("true"), QStringLiteral("yes"), QStringLiteral("on"),
                                          QStringLiteral("1")};
    static const QStringList falseWords = {QStringLiteral("false"), QStringLiteral("no"),
                                           QStringLiteral("off"), QStringLiteral("0")};
    // Matching trims and ignores case, so " Yes " gives true and "maybe" gives nullopt.
    const QString word = text.trimmed();
    if (trueWords.contains(word, Qt::CaseInsensitive)) {
        return true;
    }
    if (falseWords.contains(word, Qt::CaseInsensitive)) {
        return false;
    }
    return std::nullopt;
}

} // namespace

bool SettingsStore::boolValue(const QString &key, bool defaultValue) const
{
    const auto v = value(key);
    if (!v) {
        return defaultValue;
    }
    // A value of any type other than bool or string, such as an int 1 in the memory store, falls
    // back to the default.
    if (v->metaType().id() == QMetaType::Bool) {
        return v->toBool();
    }
    // QSettings hands booleans back as text after a restart, and a person may have written them by hand.
    if (v->metaType().id() == QMetaType::QString) {
        return parsedBool(v->toString()).value_or(defaultValue);
    }
    return defaultValue;
}

QString SettingsStore::stringValue(const QString &key, const QString &defaultValue) const
{
    const auto v = value(key);
    // No conversion: a stored number gives the default, not its text.
    if (!v || v->metaType().id() != QMetaType::QString) {
        return defaultValue;
    }
    return v->toString();
}

SettingsStore &SettingsStore::standard()
{
    // Built on the first call and shared by every later caller.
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
    // Checked first because QSettings::value alone returns an empty variant for a missing key,
    // which this interface keeps apart from a stored value.
    if (!m_settings->contains(key)) {
        return std::nullopt;
    }
    return m_settings->value(key);
}

void QSettingsStore::setValue(const QString &key, const QVariant &value)
{
    QMutexLocker lock(&m_mutex);
    m_settings->setValue(key, value);
    // Each write is synced to storage at once, still under the lock.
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
    // insert replaces any earlier value of the key.
    m_values.insert(key, value);
}

void InMemorySettingsStore::remove(const QString &key)
{
    QMutexLocker lock(&m_mutex);
    m_values.remove(key);
}
