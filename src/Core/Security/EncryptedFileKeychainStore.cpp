/*
 * Keeps every keychain entry in one map, sealed with AES-256-GCM into a single file and cached in
 * memory after the first read. Each public operation holds m_queue for its whole run. A write
 * loads the map, changes a copy, seals it and writes it atomically, and updates the cache only
 * after that, so a throw from seal or the write leaves the cache as it was. An unreadable file is
 * set aside and the call throws KeychainError::unexpectedData; the cache stays empty, so the next
 * call reads the path again.
 */
#include "Core/Security/EncryptedFileKeychainStore.h"
#include "Core/Utilities/Utf8.h"

#include "Core/Security/KeychainEntries.h"
#include "Core/Security/SecureFile.h"
#include "Platform/InfoDictionary.h"
#include "Platform/SystemInfo.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Fixed whatever the store file's own name is.
const QString temporaryPrefix = QStringLiteral(".secrets.tmp.");

} // namespace

EncryptedFileKeychainStore::EncryptedFileKeychainStore(QString url, SymmetricKey key)
    : m_url(std::move(url)), m_key(std::move(key))
{
    // The directory is created before anything else, so the leftover sweep and later writes find
    // it.
    SecureFile::createDirectory(QFileInfo(m_url).absolutePath());
    // A write cut short by a crash left its sealed copy of the secrets behind.
    SecureFile::removeLeftovers(QFileInfo(m_url).absolutePath(), temporaryPrefix);
}

SymmetricKey EncryptedFileKeychainStore::deriveDeviceKey()
{
    QByteArray machine = SystemInfo::current().machineId();
    if (machine.isEmpty()) {
        // Stable per user account when the machine has no identifier.
        machine = Crypto::sha256(QDir::homePath().toUtf8()).toHex();
    }
    // A missing bundle identifier falls back to a fixed default, so the key stays the same from
    // one start to the next.
    const QString bundle = InfoDictionary::string(QStringLiteral("CFBundleIdentifier"))
                               .value_or(QStringLiteral("com.quorvane.client"));
    // Both parts are joined before hashing, giving the 32 bytes SymmetricKey requires.
    return SymmetricKey(Crypto::sha256(machine + bundle.toUtf8()));
}

const EncryptedFileKeychainStore::Blob &EncryptedFileKeychainStore::loadBlob()
{
    if (m_cachedBlob) {
        return *m_cachedBlob;
    }
    const QByteArray contents = SecureFile::readIfPresent(m_url);
    // Empty contents count as an empty store and are cached as such.
    if (contents.isEmpty()) {
        return m_cachedBlob.emplace();
    }
    std::optional<Blob> blob;
    if (const auto plaintext = Crypto::open(contents, m_key)) {
        blob = KeychainEntries::decode(*plaintext);
    }
    // Lands here both when authentication fails and when the opened text decodes to no map.
    if (!blob) {
        quarantineUnreadableBlob();
        throw KeychainError::unexpectedData();
    }
    return m_cachedBlob.emplace(std::move(*blob));
}

void EncryptedFileKeychainStore::quarantineUnreadableBlob()
{
    // Kept aside, never read again: the store starts afresh instead of failing on every start.
    SecureFile::setAside(m_url);
}

void EncryptedFileKeychainStore::persistBlob(const Blob &blob)
{
    const QByteArray sealed = Crypto::seal(KeychainEntries::encode(blob), m_key);
    SecureFile::writeAtomically(m_url, sealed, temporaryPrefix);
    m_cachedBlob = blob;
}

void EncryptedFileKeychainStore::save(const QByteArray &data, const QString &service, const QString &account)
{
    const std::lock_guard queue(m_queue);
    // A copy, not the cached map: the cache changes only in persistBlob, after the write.
    Blob blob = loadBlob();
    KeychainEntries::setValue(blob, service, account, data);
    persistBlob(blob);
}

std::optional<QByteArray> EncryptedFileKeychainStore::load(const QString &service, const QString &account)
{
    const std::lock_guard queue(m_queue);
    return KeychainEntries::value(loadBlob(), service, account);
}

QMap<QString, QString> EncryptedFileKeychainStore::loadStrings(const QString &service,
                                                               const QStringList &accounts)
{
    const std::lock_guard queue(m_queue);
    // A reference into the cache, valid while the lock is held and nothing replaces the cache.
    const Blob &blob = loadBlob();
    QMap<QString, QString> result;
    for (const QString &account : accounts) {
        if (const auto data = KeychainEntries::value(blob, service, account)) {
            // Values that strictUtf8 rejects are left out, so an absent account and an undecodable
            // one look the same.
            if (auto text = strictUtf8(*data)) {
                result.insert(account, std::move(*text));
            }
        }
    }
    return result;
}

void EncryptedFileKeychainStore::remove(const QString &service, const QString &account)
{
    const std::lock_guard queue(m_queue);
    Blob blob = loadBlob();
    // Removing an entry that is absent still seals and rewrites the file.
    blob.remove(KeychainEntries::entryKey(service, account));
    persistBlob(blob);
}
