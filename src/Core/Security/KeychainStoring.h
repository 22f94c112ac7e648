#pragma once

#include "Core/Concurrency/ErrorBase.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// The secret store's own failure. It carries no text of its own: where it reaches a person, a generic
// could-not-complete sentence naming the error is shown.
class KeychainError final : public ErrorBase
{
public:
    enum class Kind { unhandled, unexpectedData };

    // The system keychain refused an operation; status is its status code.
    static KeychainError unhandled(std::int32_t status) { return KeychainError(Kind::unhandled, status); }
    // Stored bytes cannot be read back.
    static KeychainError unexpectedData() { return KeychainError(Kind::unexpectedData, 0); }

    Kind kind() const { return m_kind; }
    // The status of unhandled; 0 for unexpectedData.
    std::int32_t status() const { return m_status; }

    bool operator==(const KeychainError &other) const
    {
        return m_kind == other.m_kind && (m_kind != Kind::unhandled || m_status == other.m_status);
    }

    QString description() const override;

private:
    KeychainError(Kind kind, std::int32_t status) : m_kind(kind), m_status(status) {}

    Kind m_kind;
    std::int32_t m_status;
};

// A secret store addressed by a service name and an account name. Implementations are shared objects,
// safe to use from several threads; no operation may be started from inside another one of the same store.
class KeychainStoring
{
public:
    virtual ~KeychainStoring() = default;

    // Stores or replaces the entry.
    virtual void save(const QByteArray &data, const QString &service, const QString &account) = 0;
    // The entry's bytes, or nullopt when there is none.
    virtual std::optional<QByteArray> load(const QString &service, const QString &account) = 0;
    // Account → text for the given accounts; accounts without an entry or whose bytes are not UTF-8 are left
    // out. The default loads one account after the other and throws the first error.
    virtual QMap<QString, QString> loadStrings(const QString &service, const QStringList &accounts);
    // Removes the entry; removing an absent entry is no error. (The name "delete" is taken by C++.)
    virtual void remove(const QString &service, const QString &account) = 0;

    // load, then UTF-8; nullopt when there is no entry or the bytes are not valid UTF-8.
    std::optional<QString> loadString(const QString &service, const QString &account);
    void saveString(const QString &value, const QString &service, const QString &account);
};
