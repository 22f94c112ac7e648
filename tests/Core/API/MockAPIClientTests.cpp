/*
 * Checks the mock API client on a virtual clock. Each call waits out simulatedLatency before it
 * answers. A pending failNextRequest is used up by exactly one call that completes its wait. Flags
 * and fields on the mock steer what the calls return. The fixture's finish helper runs one call
 * through its whole wait. kOperations wraps every operation in a void task with placeholder
 * arguments, so the shared timing and failure rules can be checked in a loop.
 */
#include "Core/API/MockAPIClient.h"
#include "Core/Concurrency/ErrorBase.h"
#include "Core/Config/ConfigValidator.h"
#include "Core/Utilities/Json.h"

#include "support/AsyncTest.h"
#include "support/VirtualClock.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

// The fixture builds the mock on the fixture's own VirtualClock, so only clock.advance moves the
// mock's latency timers forward.
class MockAPIClientTests : public ::testing::Test
{
protected:
    // Runs an operation through its simulated latency on virtual time.
    template <typename T>
    Outcome<T> finish(QCoro::Task<T> task)
    {
        // track starts the task and hands back a shared outcome that fills in as the task runs, so
        // the task can settle while this helper moves the clock.
        auto outcome = track(std::move(task));
        // The first drain lets the call reach its latency wait, so its timer exists before the
        // clock moves; advancing first could skip past a timer not yet armed.
        VirtualClock::drain();
        // One full latency is exactly enough to end the wait, as the boundary test below shows.
        clock.advance(api.simulatedLatency);
        // The second drain runs the continuation that settles the outcome after the timer fires.
        VirtualClock::drain();
        return *outcome;
    }

    // The clock must be declared before api, because members are built in declaration order and
    // api takes a reference to the clock.
    VirtualClock clock;
    MockAPIClient api{clock};
};

// Every operation, for the behaviour they share.
const std::vector<std::pair<const char *, std::function<QCoro::Task<void>(MockAPIClient &, std::stop_token)>>>
    kOperations{
        {"login",
         [](MockAPIClient &a, std::stop_token s) -> QCoro::Task<void> {
             // The arguments are placeholders: only the latency wait and the pending-failure path
             // matter for the loop tests.
             auto call = a.login("e", "p", DeviceInfo{}, s);
             co_await call;
         }},
        {"refreshToken",
         [](MockAPIClient &a, std::stop_token s) -> QCoro::Task<void> {
             auto call = a.refreshToken("r", "d", s);
             co_await call;
         }},
        {"registerDevice",
         [](MockAPIClient &a, std::stop_token s) -> QCoro::Task<void> {
             auto call = a.registerDevice(DeviceInfo{}, "t", s);
             co_await call;
         }},
        {"fetchSubscriptionStatus",
         [](MockAPIClient &a, std::stop_token s) -> QCoro::Task<void> {
             auto call = a.fetchSubscriptionStatus("t", "d", s);
             co_await call;
         }},
        {"fetchSingBoxConfig",
         [](MockAPIClient &a, std::stop_token s) -> QCoro::Task<void> {
             // Both preferences are left out, the plainest form of this call.
             auto call = a.fetchSingBoxConfig("t", "d", std::nullopt, std::nullopt, s);
             co_await call;
         }},
        {"fetchServers",
         [](MockAPIClient &a, std::stop_token s) -> QCoro::Task<void> {
             auto call = a.fetchServers("t", "d", s);
             co_await call;
         }},
        {"createBillingPortalSession",
         [](MockAPIClient &a, std::stop_token s) -> QCoro::Task<void> {
             auto call = a.createBillingPortalSession("t", "d", std::nullopt, s);
             co_await call;
         }},
        {"fetchReferralStatus",
         [](MockAPIClient &a, std::stop_token s) -> QCoro::Task<void> {
             auto call = a.fetchReferralStatus("t", "d", s);
             co_await call;
         }},
        {"redeemReferralCode",
         [](MockAPIClient &a, std::stop_token s) -> QCoro::Task<void> {
             auto call = a.redeemReferralCode("c", "t", "d", s);
             co_await call;
         }},
        {"submitBugReport",
         [](MockAPIClient &a, std::stop_token s) -> QCoro::Task<void> {
             auto call = a.submitBugReport("m", std::nullopt, "t", "d", s);
             co_await call;
         }},
    };

} // namespace

// Each pass re-arms failNextRequest, so every operation is checked on its own against a cancelled
// call, one failing call and one clean call.
TEST_F(MockAPIClientTests, APendingFailureHitsExactlyOneOperationAfterItsWait)
{
    for (const auto &[name, operation] : kOperations) {
        SCOPED_TRACE(name);
        api.failNextRequest = APIError::offline();

        // Cancelled during the wait: the failure stays pending.
        std::stop_source stop;
        // The token is live from the start, so the stop lands while the call sits in its latency
        // wait.
        auto cancelled = track(operation(api, stop.get_token()));
        // After the drain the call is parked on its timer, which is why it is not done yet.
        VirtualClock::drain();
        EXPECT_FALSE(cancelled->done());
        stop.request_stop();
        // Even after a stop, the call throws only once its timer fires a full latency later.
        clock.advance(api.simulatedLatency);
        VirtualClock::drain();
        EXPECT_TRUE(cancelled->threw<CancellationError>());
        // The cancelled call did not use up the pending failure; it is still there for the next
        // call.
        EXPECT_TRUE(api.failNextRequest.has_value());

        // Nothing answers before the latency has passed.
        auto first = track(operation(api, {}));
        // One millisecond short of the latency must still leave the call unanswered, which pins
        // the wait to the full simulatedLatency.
        clock.advance(api.simulatedLatency - std::chrono::milliseconds(1));
        VirtualClock::drain();
        EXPECT_FALSE(first->done());
        clock.advance(std::chrono::milliseconds(1));
        VirtualClock::drain();
        // The first call to complete its wait takes the failure and clears it, so the call after
        // it succeeds.
        ASSERT_TRUE(first->threw<APIError>());
        EXPECT_FALSE(api.failNextRequest.has_value());

        const auto second = finish(operation(api, {}));
        EXPECT_TRUE(second.done() && !second.error) << describeException(second.error).toStdString();
    }
}

// With latency L, load 0 starts at 0 and ends at L, and load 1 starts at L/2 and ends at 3L/2.
// This gives the checkpoints below.
TEST_F(MockAPIClientTests, ServesADashboardLoadsThreeRequestsAtOnce)
{
    // Two loads overlapping (the first appearance and a refresh), each of three requests; one pending
    // failure reaches exactly one of them.
    api.failNextRequest = APIError::offline();
    std::vector<std::shared_ptr<Outcome<void>>> outcomes;
    for (int load = 0; load < 2; ++load) {
        for (const char *name : {"fetchSubscriptionStatus", "fetchServers", "fetchSingBoxConfig"}) {
            // Entries are looked up by name with strcmp, because the names are plain C strings.
            const auto operation =
                std::find_if(kOperations.begin(), kOperations.end(),
                             [name](const auto &entry) { return std::strcmp(entry.first, name) == 0; });
            outcomes.push_back(track(operation->second(api, {})));
        }
        if (load == 0) {
            // Only the first load moves the clock, so the second load's three calls start half a
            // latency after the first load's calls.
            clock.advance(api.simulatedLatency / 2);
            VirtualClock::drain();
        }
    }
    // At L/2 the first load's calls are still half a wait from done.
    EXPECT_TRUE(std::none_of(outcomes.begin(), outcomes.end(), [](const auto &o) { return o->done(); }));

    clock.advance(api.simulatedLatency / 2);
    VirtualClock::drain();
    const auto finishedFirst =
        std::count_if(outcomes.begin(), outcomes.end(), [](const auto &o) { return o->done(); });
    // At L exactly the three calls of the first load end. The second load's calls still need half
    // a latency.
    EXPECT_EQ(finishedFirst, 3);
    clock.advance(api.simulatedLatency / 2);
    VirtualClock::drain();
    EXPECT_TRUE(std::all_of(outcomes.begin(), outcomes.end(), [](const auto &o) { return o->done(); }));
    const auto failed = std::count_if(outcomes.begin(), outcomes.end(),
                                      [](const auto &o) { return o->template threw<APIError>(); });
    // Of the six calls, only the one that finished first among those consuming the failure throws.
    EXPECT_EQ(failed, 1);
}

TEST_F(MockAPIClientTests, SignInAndRefreshGiveFreshTokens)
{
    // Two sign-ins with the same inputs must still give different tokens, so the mock makes new
    // tokens on each call.
    const auto a = finish(api.login("me@example.com", "pw", DeviceInfo{})).get();
    const auto b = finish(api.login("me@example.com", "pw", DeviceInfo{})).get();
    EXPECT_TRUE(a.accessToken.startsWith("MOCK_ACCESS_"));
    EXPECT_TRUE(a.refreshToken.startsWith("MOCK_REFRESH_"));
    EXPECT_NE(a.accessToken, b.accessToken);
    EXPECT_NE(a.refreshToken, b.refreshToken);
    EXPECT_EQ(a.expiresIn, 3600);
    // The user echoes the email that was passed in and has a fixed id.
    EXPECT_EQ(a.user, (AuthUser{"user_mock", "me@example.com"}));

    const auto refreshed = finish(api.refreshToken("r", "d")).get();
    // A refresh carries no email, so the user comes back with the same id and no email.
    EXPECT_EQ(refreshed.user, (AuthUser{"user_mock", std::nullopt}));
}

TEST_F(MockAPIClientTests, FlagsSteerRegistrationSubscriptionAndRedemption)
{
    // By default registration allows the device, with a limit of 3 and 1 device registered.
    // deviceLimitReached switches this to 3 of 3 and refused.
    EXPECT_EQ(finish(api.registerDevice(DeviceInfo{}, "t")).get(), (DeviceRegistrationResponse{3, 1, true}));
    api.deviceLimitReached = true;
    EXPECT_EQ(finish(api.registerDevice(DeviceInfo{}, "t")).get(), (DeviceRegistrationResponse{3, 3, false}));

    const auto active = finish(api.fetchSubscriptionStatus("t", "d")).get();
    EXPECT_TRUE(active.active);
    EXPECT_EQ(active.trafficLimitBytes, 107374182400LL);
    EXPECT_EQ(active.planName, "pro 100gb");
    // Both sides are compared in whole milliseconds, because the expected value goes through
    // QDateTime, which holds only milliseconds. It is 27 days after the clock's wall time.
    const auto now =
        std::chrono::duration_cast<std::chrono::milliseconds>(clock.wallNow().time_since_epoch());
    const QDateTime expected = QDateTime::fromMSecsSinceEpoch(now.count()).addDays(27);
    EXPECT_EQ(
        std::chrono::duration_cast<std::chrono::milliseconds>(active.expiresAt.time_since_epoch()).count(),
        expected.toMSecsSinceEpoch());

    // An expired subscription is inactive and ended exactly 24 hours before the clock's wall time.
    api.subscriptionExpired = true;
    const auto expired = finish(api.fetchSubscriptionStatus("t", "d")).get();
    EXPECT_FALSE(expired.active);
    EXPECT_EQ(expired.expiresAt, clock.wallNow() - std::chrono::hours(24));

    EXPECT_EQ(finish(api.redeemReferralCode("c", "t", "d")).get(), (ReferralRedeemResponse{true, 500}));
    // A set mockRedeemError makes redemption throw a 400 server error whose message is the error's
    // raw value. The second check maps that message back to the same enum.
    api.mockRedeemError = ReferralRedeemError::selfReferral;
    const auto refused = finish(api.redeemReferralCode("c", "t", "d"));
    ASSERT_TRUE(refused.threw<APIError>());
    // The ASSERT above guarantees get throws here, so the checks in the catch always run.
    try {
        refused.get();
    } catch (const APIError &error) {
        EXPECT_EQ(error, APIError::server(400, "self_referral"));
        EXPECT_EQ(ReferralRedeemErrors::fromRawValue(*error.message()), ReferralRedeemError::selfReferral);
    }

    // The status returned is the mock's public mockReferralStatus, so changing a field changes
    // what later loads see.
    api.mockReferralStatus.code = "MINE";
    EXPECT_EQ(finish(api.fetchReferralStatus("t", "d")).get().code, "MINE");
}

TEST_F(MockAPIClientTests, EveryReferralLoadAnswersTheSameStatus)
{
    const ReferralStatus first = finish(api.fetchReferralStatus("t", "d")).get();
    const ReferralStatus second = finish(api.fetchReferralStatus("t", "d")).get();
    EXPECT_EQ(first.code, "QV-DEMO");
    EXPECT_EQ(second, first);
    // Both loads equal the stored status field, with its default code "QV-DEMO".
    EXPECT_EQ(api.mockReferralStatus, first);
}

TEST_F(MockAPIClientTests, CannedCatalogueAndConfigurationAreUsable)
{
    const auto servers = finish(api.fetchServers("t", "d")).get();
    // The canned catalogue has three servers, a fixed recommended id and a slow third entry.
    ASSERT_EQ(servers.servers.size(), 3);
    EXPECT_EQ(servers.recommended, "node-sg-1");
    EXPECT_EQ(servers.servers[0].protocolKind, "hysteria2");
    EXPECT_EQ(servers.servers[2].healthStatus, ServerHealthStatus::slow);

    // The canned configuration is the same whatever server and mode are passed, and it passes
    // ConfigValidator.
    const auto config = finish(api.fetchSingBoxConfig("t", "d", QString("x"), QString("trojan"))).get();
    EXPECT_EQ(config.profileID, "profile_mock");
    EXPECT_EQ(config.configVersion, 7);
    EXPECT_EQ(config.rawConfigJSON, MockAPIClient::sampleConfig());
    EXPECT_NO_THROW(ConfigValidator().validate(config.rawConfigJSON));

    EXPECT_EQ(finish(api.createBillingPortalSession("t", "d", std::nullopt)).get().url.path(),
              "/mock-session");
    const auto report = finish(api.submitBugReport("m", std::nullopt, "t", "d")).get();
    EXPECT_TRUE(report.ok);
    ASSERT_TRUE(report.id);
    // Equal to its upper-case form means the id has no lower-case letters.
    EXPECT_EQ(*report.id, report.id->toUpper());
    // A null QUuid would mean the id did not parse as a UUID.
    EXPECT_FALSE(QUuid::fromString(*report.id).isNull());
}
