/*
 * A memory-only KeychainStoring: the hash holds the entries for this object's lifetime, and the
 * mutex serializes access to it.
 */
#pragma once

#include "Core/Security/KeychainStoring.h"

#include <QHash>

#include <mutex>

// Entries in memory only; never throws.
class InMemoryKeychainStore final : public KeychainStoring
{
public:
    void save(const QByteArray &data, const QString &service, const QString &account) override;
    std::optional<QByteArray> load(const QString &service, const QString &account) override;
    void remove(const QString &service, const QString &account) override;

private:
    QHash<QString, QByteArray> m_storage;
    // A plain mutex, so an operation must not call back into the same store while it holds the
    // lock.
    std::mutex m_lock;
};
