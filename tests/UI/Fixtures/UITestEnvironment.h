#pragma once

#include "Core/Auth/SessionManager.h"
#include "Core/Device/DeviceIdentityService.h"
#include "Core/Security/KeychainStore.h"
#include "UI/Fixtures/ViewFakes.h"
#include "support/ControlledAPIClient.h"
#include "support/FailingKeychainStore.h"
#include "support/VirtualClock.h"

#include <QStringList>

#include <memory>

// What the account screens' controllers are built with, on virtual time, with a fake service.
struct UITestEnvironment
{
    static inline const QString service = QStringLiteral("com.quorvane.client");

    // The service answers the account calls (referral status, redemption, bug reports) a second after each
    // is made, and a call its caller stops ends at once; any other call waits for the test.
    UITestEnvironment()
    {
        api->answerAfter(clock, std::chrono::seconds(1));
        api->answering.honoursCancellation = true;
        api->referrals.answerWith(ReferralStatus{QStringLiteral("QV-FRIEND"), 1, 0, 5, 2, 1, std::nullopt});
        api->redemptions.answerWith(ReferralRedeemResponse{true, 500});
        api->bugReports.answerWith(BugReportResponse{true, QStringLiteral("report-1")});
    }
    // Work a test left running ends here, on this clock, rather than in a later test; a call the service
    // was never told to answer ends as aborted.
    ~UITestEnvironment()
    {
        clock.advance(std::chrono::hours(1));
        api->abandonPending();
        VirtualClock::drain();
    }

    void signIn(const QString &accessToken)
    {
        session->adopt(
            AuthResponse{accessToken, QStringLiteral("refresh-") + accessToken, 3600, std::nullopt},
            std::nullopt);
    }
    QString deviceID() { return identity->getOrCreateID(); }

    VirtualClock clock;
    std::shared_ptr<ControlledAPIClient> api = std::make_shared<ControlledAPIClient>();
    std::shared_ptr<FailingKeychainStore> store = std::make_shared<FailingKeychainStore>();
    std::shared_ptr<SessionManager> session = std::make_shared<SessionManager>(store, service);
    std::shared_ptr<DeviceIdentityService> identity =
        std::make_shared<DeviceIdentityService>(store, service, KeychainStore::Account::deviceID);
    FakeClipboard clipboard;
};
