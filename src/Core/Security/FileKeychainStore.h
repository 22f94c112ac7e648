#pragma once

#include "Core/Security/KeychainStoring.h"

#include <mutex>

// Development store: the same JSON object the encrypted store seals, kept as plain text in one file.
// Reads the file again for every operation.
class FileKeychainStore final : public KeychainStoring
{
public:
    explicit FileKeychainStore(QString url);

    void save(const QByteArray &data, const QString &service, const QString &account) override;
    std::optional<QByteArray> load(const QString &service, const QString &account) override;
    void remove(const QString &service, const QString &account) override;

    const QString &url() const { return m_url; }

private:
    using Entries = QMap<QString, QString>;

    Entries readMap() const;
    void writeMap(const Entries &entries) const;

    const QString m_url;
    // Keeps overlapping read-modify-write sequences apart.
    std::mutex m_queue;
};
