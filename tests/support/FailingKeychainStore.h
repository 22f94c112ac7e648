#pragma once

#include "Core/Security/KeychainStoring.h"

#include <QSet>
#include <QStringList>

#include <memory>
#include <optional>

// A secret store that fails on the operations a test chooses and records every write, over any inner store
// (in memory by default). Failed writes leave the inner store untouched.
class FailingKeychainStore final : public KeychainStoring
{
public:
    explicit FailingKeychainStore(std::shared_ptr<KeychainStoring> inner = nullptr);

    // Saves to the account throw from now on.
    void failSavesTo(const QString &account) { m_failingSaves.insert(account); }
    // Removals of the account throw from now on.
    void failRemovesOf(const QString &account) { m_failingRemoves.insert(account); }
    // Every load (and so every loadStrings) throws from now on.
    void failLoads(bool fail = true) { m_failLoads = fail; }
    // Back to a store that never fails.
    void heal();

    // Each write attempted, failed ones included, as "save <account>" or "remove <account>".
    const QStringList &writeLog() const { return m_writeLog; }
    void clearWriteLog() { m_writeLog.clear(); }

    KeychainStoring &inner() { return *m_inner; }

    void save(const QByteArray &data, const QString &service, const QString &account) override;
    std::optional<QByteArray> load(const QString &service, const QString &account) override;
    void remove(const QString &service, const QString &account) override;

private:
    std::shared_ptr<KeychainStoring> m_inner;
    QSet<QString> m_failingSaves;
    QSet<QString> m_failingRemoves;
    bool m_failLoads = false;
    QStringList m_writeLog;
};
