#pragma once

#include "Core/Auth/SessionManager.h"
#include "Core/Device/DeviceIdentityService.h"
#include "Core/Security/KeychainStore.h"
#include "UI/Fixtures/ViewFakes.h"
#include "support/FailingKeychainStore.h"
#include "support/FakeAccountAPI.h"
#include "support/VirtualClock.h"

#include <QStringList>

#include <memory>

// What the account screens' controllers are built with, on virtual time, with a fake service.
struct UITestEnvironment
{
    static inline const QString service = QStringLiteral("com.quorvane.client");

    // Work a test left running ends here, on this clock, rather than in a later test.
    ~UITestEnvironment() { clock.advance(std::chrono::hours(1)); }

    void signIn(const QString &accessToken)
    {
        session->adopt(
            AuthResponse{accessToken, QStringLiteral("refresh-") + accessToken, 3600, std::nullopt},
            std::nullopt);
    }
    QString deviceID() { return identity->getOrCreateID(); }

    VirtualClock clock;
    std::shared_ptr<FakeAccountAPI> api = std::make_shared<FakeAccountAPI>(clock);
    std::shared_ptr<FailingKeychainStore> store = std::make_shared<FailingKeychainStore>();
    std::shared_ptr<SessionManager> session = std::make_shared<SessionManager>(store, service);
    std::shared_ptr<DeviceIdentityService> identity =
        std::make_shared<DeviceIdentityService>(store, service, KeychainStore::Account::deviceID);
    FakeClipboard clipboard;
};
