/*
 * Keeps entries in a process-local hash under KeychainEntries::entryKey, and each operation holds
 * the one mutex for its whole run so that calls from several threads are serialized.
 */
#include "Core/Security/InMemoryKeychainStore.h"

#include "Core/Security/KeychainEntries.h"

void InMemoryKeychainStore::save(const QByteArray &data, const QString &service, const QString &account)
{
    const std::lock_guard lock(m_lock);
    // insert overwrites any earlier bytes under the same key, which gives save its replace
    // meaning.
    m_storage.insert(KeychainEntries::entryKey(service, account), data);
}

std::optional<QByteArray> InMemoryKeychainStore::load(const QString &service, const QString &account)
{
    const std::lock_guard lock(m_lock);
    const auto it = m_storage.constFind(KeychainEntries::entryKey(service, account));
    if (it == m_storage.constEnd()) {
        return std::nullopt;
    }
    return it.value();
}

void InMemoryKeychainStore::remove(const QString &service, const QString &account)
{
    const std::lock_guard lock(m_lock);
    m_storage.remove(KeychainEntries::entryKey(service, account));
}
