#pragma once

#include "Core/Security/Crypto.h"
#include "Core/Security/KeychainStoring.h"

#include <mutex>

// The store the client runs with: every entry in one AES-256-GCM sealed file. The key comes from the
// machine identifier and the application identifier, which are not secret, so the file is obfuscated
// against casual reading rather than protected from the same user.
class EncryptedFileKeychainStore final : public KeychainStoring
{
public:
    // Keeps url (the store file's path) and key, creates the file's directory (0700) and removes the
    // temporary files an interrupted write left there; reads nothing.
    EncryptedFileKeychainStore(QString url, SymmetricKey key);

    // SHA-256 of the machine identifier text followed by the application identifier. Derived at every start,
    // never stored.
    static SymmetricKey deriveDeviceKey();

    void save(const QByteArray &data, const QString &service, const QString &account) override;
    std::optional<QByteArray> load(const QString &service, const QString &account) override;
    QMap<QString, QString> loadStrings(const QString &service, const QStringList &accounts) override;
    void remove(const QString &service, const QString &account) override;

    const QString &url() const { return m_url; }

private:
    using Blob = QMap<QString, QString>;

    const Blob &loadBlob();
    void quarantineUnreadableBlob();
    void persistBlob(const Blob &blob);

    const QString m_url;
    const SymmetricKey m_key;
    // Stands for the serial queue: each operation runs whole under it.
    std::mutex m_queue;
    std::optional<Blob> m_cachedBlob;
};
