#pragma once

#include "Core/Security/HeldSecrets.h"
#include "Core/Security/KeychainStoring.h"

#include <QString>

#include <memory>
#include <mutex>

// One identifier per installation, kept in the secret store and made on first use.
class DeviceIdentityService
{
public:
    DeviceIdentityService(std::shared_ptr<KeychainStoring> keychain, QString service, QString account);

    // The stored identifier, or a new upper-case UUID text stored first. Store errors are thrown unchanged.
    QString getOrCreateID();

    // Deletes the stored identifier, so that the next getOrCreateID() creates a new one. Store errors are
    // thrown unchanged.
    void reset();

private:
    const std::shared_ptr<KeychainStoring> m_keychain;
    const QString m_service;
    const QString m_account;
    // Held across the load and the save, so that two first calls at once agree on one identifier.
    std::mutex m_creation;
    // The identifier last handed out, hidden from the log.
    HeldSecret m_heldID;
};
