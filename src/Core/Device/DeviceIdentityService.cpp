/*
 * Hands out one identifier per installation from the keychain, creating and saving a new UUID when
 * none is stored. Both calls run under one mutex, so a reset or a concurrent first call cannot
 * interleave with the load and the save.
 */
#include "Core/Device/DeviceIdentityService.h"

#include "Core/Utilities/Uuid.h"

DeviceIdentityService::DeviceIdentityService(std::shared_ptr<KeychainStoring> keychain, QString service,
                                             QString account)
    : m_keychain(std::move(keychain)), m_service(std::move(service)), m_account(std::move(account))
{}

QString DeviceIdentityService::getOrCreateID()
{
    const std::lock_guard creation(m_creation);
    // An empty stored string counts as absent and is replaced by a fresh identifier.
    if (const auto stored = m_keychain->loadString(m_service, m_account); stored && !stored->isEmpty()) {
        m_heldID.hold(*stored);
        return *stored;
    }
    const QString id = newUuidString();
    m_keychain->saveString(id, m_service, m_account);
    m_heldID.hold(id);
    return id;
}

void DeviceIdentityService::reset()
{
    const std::lock_guard creation(m_creation);
    m_keychain->remove(m_service, m_account);
    m_heldID.release();
}
