/*
 * Wraps an inner secret store, an in-memory one when none is given, and throws
 * KeychainError::unexpectedData on the saves and removals of accounts the test picked, or on every
 * load. Each check runs before the inner call, so a failed operation never reaches the inner
 * store.
 */
#include "support/FailingKeychainStore.h"

#include "Core/Security/InMemoryKeychainStore.h"

// A null inner falls back to a fresh InMemoryKeychainStore, so m_inner is never null afterwards.
FailingKeychainStore::FailingKeychainStore(std::shared_ptr<KeychainStoring> inner)
    : m_inner(inner ? std::move(inner) : std::make_shared<InMemoryKeychainStore>())
{}

// Clears only the failure settings; the write log and the inner store's contents stay as they
// were.
void FailingKeychainStore::heal()
{
    m_failingSaves.clear();
    m_failingRemoves.clear();
    m_failLoads = false;
}

void FailingKeychainStore::save(const QByteArray &data, const QString &service, const QString &account)
{
    // Logged before the check, so a write that throws still shows in writeLog; loads are never
    // logged.
    m_writeLog.append(QStringLiteral("save ") + account);
    if (m_failingSaves.contains(account)) {
        throw KeychainError::unexpectedData();
    }
    m_inner->save(data, service, account);
}

std::optional<QByteArray> FailingKeychainStore::load(const QString &service, const QString &account)
{
    if (m_failLoads) {
        throw KeychainError::unexpectedData();
    }
    return m_inner->load(service, account);
}

void FailingKeychainStore::remove(const QString &service, const QString &account)
{
    m_writeLog.append(QStringLiteral("remove ") + account);
    if (m_failingRemoves.contains(account)) {
        throw KeychainError::unexpectedData();
    }
    m_inner->remove(service, account);
}
