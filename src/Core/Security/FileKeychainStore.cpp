#include "Core/Security/FileKeychainStore.h"

#include "Core/Security/KeychainEntries.h"
#include "Core/Security/SecureFile.h"
#include "Core/Utilities/Json.h"

#include <QFileInfo>

namespace {

const QString temporaryPrefix = QStringLiteral(".dev-keychain.tmp.");

} // namespace

FileKeychainStore::FileKeychainStore(QString url) : m_url(std::move(url))
{
    // A write cut short by a crash left its copy of the secrets behind.
    SecureFile::removeLeftovers(QFileInfo(m_url).absolutePath(), temporaryPrefix);
}

FileKeychainStore::Entries FileKeychainStore::readMap() const
{
    const QByteArray contents = SecureFile::readIfPresent(m_url);
    if (contents.isEmpty()) {
        return {};
    }
    auto entries = KeychainEntries::decode(contents);
    if (!entries) {
        // Left in place: a developer can look at it and repair it.
        throw Json::JsonError(QStringLiteral("%1 does not hold a JSON object of texts").arg(m_url));
    }
    return std::move(*entries);
}

void FileKeychainStore::writeMap(const Entries &entries) const
{
    // Renamed over the old file, so a store file exists at every moment.
    SecureFile::writeAtomically(m_url, KeychainEntries::encode(entries), temporaryPrefix);
}

void FileKeychainStore::save(const QByteArray &data, const QString &service, const QString &account)
{
    const std::lock_guard queue(m_queue);
    Entries entries = readMap();
    KeychainEntries::setValue(entries, service, account, data);
    writeMap(entries);
}

std::optional<QByteArray> FileKeychainStore::load(const QString &service, const QString &account)
{
    const std::lock_guard queue(m_queue);
    return KeychainEntries::value(readMap(), service, account);
}

void FileKeychainStore::remove(const QString &service, const QString &account)
{
    const std::lock_guard queue(m_queue);
    Entries entries = readMap();
    entries.remove(KeychainEntries::entryKey(service, account));
    writeMap(entries);
}
