#pragma once

#include <QHash>
#include <QMutex>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

class QSettings;

// The user-defaults store. An absent key and an empty value are kept apart.
class SettingsStore
{
public:
    virtual ~SettingsStore() = default;

    // The stored value, or nullopt when the key was never written (or was removed).
    virtual std::optional<QVariant> value(const QString &key) const = 0;
    virtual void setValue(const QString &key, const QVariant &value) = 0;
    virtual void remove(const QString &key) = 0;

    bool contains(const QString &key) const { return value(key).has_value(); }
    // Typed reads: the default when absent or of another type.
    bool boolValue(const QString &key, bool defaultValue) const;
    QString stringValue(const QString &key, const QString &defaultValue = {}) const;

    // The process's store (QSettings in the user's configuration directory).
    static SettingsStore &standard();
};

class QSettingsStore final : public SettingsStore
{
public:
    // The default location: the organisation and application names of the process.
    QSettingsStore();
    explicit QSettingsStore(const QString &filePath);
    ~QSettingsStore() override;

    std::optional<QVariant> value(const QString &key) const override;
    void setValue(const QString &key, const QVariant &value) override;
    void remove(const QString &key) override;

private:
    std::unique_ptr<QSettings> m_settings;
    mutable QMutex m_mutex;
};

class InMemorySettingsStore final : public SettingsStore
{
public:
    std::optional<QVariant> value(const QString &key) const override;
    void setValue(const QString &key, const QVariant &value) override;
    void remove(const QString &key) override;

private:
    QHash<QString, QVariant> m_values;
    mutable QMutex m_mutex;
};
