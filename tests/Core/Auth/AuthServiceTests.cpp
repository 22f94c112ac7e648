/*
 * Tests how AuthService signs in, refreshes tokens and signs out, using a simulated API that runs
 * on a virtual clock and a keychain store whose loads can be made to fail. Each test gets fresh
 * collaborators from the fixture: the counting API client, a SessionManager and a
 * DeviceIdentityService, all sharing one store and one service name. Coroutines are started with
 * track and driven by advancing the VirtualClock, so the mock's one-second latency decides which
 * step lands first. CountingAPIClient forwards every call to MockAPIClient and records the login,
 * refresh and registration traffic that the assertions check. Assertions read tokens straight from
 * the inner store, so an injected load failure never hides what AuthService wrote.
 */
#include "Core/API/APIError.h"
#include "Core/API/MockAPIClient.h"
#include "Core/Auth/AuthService.h"
#include "Core/Security/KeychainStore.h"
#include "Core/Security/SecretRedactor.h"
#include "support/AsyncTest.h"
#include "support/FailingKeychainStore.h"
#include "support/VirtualClock.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

using namespace std::chrono_literals;

namespace {

using Account = KeychainStore::Account;
// The session, the device identity and stored() all use this one service name, so reads here see
// exactly the entries AuthService wrote.
const QString service = QStringLiteral("com.quorvane.client");

// The simulated service, counting the calls that matter here and letting a test replace answers.
class CountingAPIClient final : public APIClientProtocol
{
public:
    // The mock runs on the fixture's clock, so its simulated latency passes only when a test
    // advances virtual time.
    explicit CountingAPIClient(Clock &clock) : mock(clock) {}

    MockAPIClient mock;
    int loginCalls = 0;
    int registerCalls = 0;
    int refreshCalls = 0;
    // Each of these holds the argument from the most recent call and stays nullopt until the first
    // call.
    std::optional<QString> lastRefreshToken;
    std::optional<QString> lastRefreshDeviceID;
    std::optional<DeviceInfo> lastRegisteredDevice;
    std::optional<QString> lastRegistrationToken;
    // Replaces the simulated registration answer.
    std::optional<DeviceRegistrationResponse> registrationAnswer;
    // When set, registerDevice throws it only after the simulated request finishes, so the failure
    // arrives with normal latency and wins over registrationAnswer.
    std::optional<APIError> registrationFailure;
    // A transport whose answer arrives even after the caller gave up.
    bool refreshIgnoresCancellation = false;

    // The count goes up before delegating, so a login the mock then fails is still counted.
    QCoro::Task<AuthResponse> login(QString email, QString password, DeviceInfo device,
                                    std::stop_token stop) override
    {
        ++loginCalls;
        return mock.login(std::move(email), std::move(password), std::move(device), std::move(stop));
    }
    QCoro::Task<AuthResponse> refreshToken(QString token, QString deviceID, std::stop_token stop) override
    {
        ++refreshCalls;
        lastRefreshToken = token;
        lastRefreshDeviceID = deviceID;
        // A default-constructed stop_token can never report a stop request, so with the flag set
        // the mock completes and delivers its answer even after AuthService asked to stop.
        return mock.refreshToken(std::move(token), std::move(deviceID),
                                 refreshIgnoresCancellation ? std::stop_token() : std::move(stop));
    }
    QCoro::Task<DeviceRegistrationResponse> registerDevice(DeviceInfo device, QString accessToken,
                                                           std::stop_token stop) override
    {
        ++registerCalls;
        lastRegisteredDevice = device;
        lastRegistrationToken = accessToken;
        // The mock is awaited first so registration takes the simulated latency, and any error the
        // mock raises propagates before either override is consulted.
        auto registering = mock.registerDevice(std::move(device), std::move(accessToken), std::move(stop));
        auto answer = co_await registering;
        if (registrationFailure) {
            throw *registrationFailure;
        }
        // registrationAnswer replaces the mock's answer only when a test has set it; otherwise the
        // mock's own answer passes through.
        co_return registrationAnswer.value_or(answer);
    }
    // The remaining endpoints forward unchanged and are not counted, since these tests never
    // assert on them.
    QCoro::Task<SubscriptionStatus> fetchSubscriptionStatus(QString accessToken, QString deviceID,
                                                            std::stop_token stop) override
    {
        return mock.fetchSubscriptionStatus(std::move(accessToken), std::move(deviceID), std::move(stop));
    }
    QCoro::Task<VPNConfigResponse> fetchSingBoxConfig(QString accessToken, QString deviceID,
                                                      std::optional<QString> preferredServerID,
                                                      std::optional<QString> protocolMode,
                                                      std::stop_token stop) override
    {
        return mock.fetchSingBoxConfig(std::move(accessToken), std::move(deviceID),
                                       std::move(preferredServerID), std::move(protocolMode),
                                       std::move(stop));
    }
    QCoro::Task<ServerListResponse> fetchServers(QString accessToken, QString deviceID,
                                                 std::stop_token stop) override
    {
        return mock.fetchServers(std::move(accessToken), std::move(deviceID), std::move(stop));
    }
    QCoro::Task<BillingPortalResponse> createBillingPortalSession(QString accessToken, QString deviceID,
                                                                  std::optional<QUrl> returnURL,
                                                                  std::stop_token stop) override
    {
        return mock.createBillingPortalSession(std::move(accessToken), std::move(deviceID),
                                               std::move(returnURL), std::move(stop));
    }
    QCoro::Task<ReferralStatus> fetchReferralStatus(QString accessToken, QString deviceID,
                                                    std::stop_token stop) override
    {
        return mock.fetchReferralStatus(std::move(accessToken), std::move(deviceID), std::move(stop));
    }
    QCoro::Task<ReferralRedeemResponse> redeemReferralCode(QString code, QString accessToken,
                                                           QString deviceID, std::stop_token stop) override
    {
        return mock.redeemReferralCode(std::move(code), std::move(accessToken), std::move(deviceID),
                                       std::move(stop));
    }
    QCoro::Task<BugReportResponse> submitBugReport(QString message, std::optional<QString> context,
                                                   QString accessToken, QString deviceID,
                                                   std::stop_token stop) override
    {
        return mock.submitBugReport(std::move(message), std::move(context), std::move(accessToken),
                                    std::move(deviceID), std::move(stop));
    }
};

// Calls get() and catches what it raises; returns true only for an APIError of the given kind, so
// a normal return, another kind or a non-API exception all yield false.
bool threwAPI(const Outcome<void> &outcome, APIError::Kind kind)
{
    try {
        outcome.get();
    } catch (const APIError &error) {
        return error.kind() == kind;
    } catch (...) {
    }
    return false;
}

class AuthServiceTest : public testing::Test
{
protected:
    // Each simulated request answers one virtual second after it starts; the 500 ms and 1.5 s
    // waits in the tests are chosen against this.
    AuthServiceTest() { api->mock.simulatedLatency = 1s; }

    // Reads through inner(), bypassing failLoads, so the result is what is really stored even
    // while the test makes loads fail.
    std::optional<QString> stored(const QString &account)
    {
        return store->inner().loadString(service, account);
    }

    // Runs task on virtual time until it ends.
    Outcome<void> finish(QCoro::Task<void> task)
    {
        auto outcome = track(std::move(task));
        // Ten seconds covers a login plus a registration (about 2 s at 1 s each) with plenty to
        // spare; EXPECT rather than ASSERT lets the caller still inspect an unfinished outcome.
        clock.advance(10s);
        EXPECT_TRUE(outcome->done());
        return *outcome;
    }

    void signIn()
    {
        // A failed ASSERT here returns only from signIn, not from the calling test.
        ASSERT_FALSE(finish(auth->login("a@b.c", "pw")).error);
        ASSERT_TRUE(session->isAuthenticated());
    }

    VirtualClock clock;
    std::shared_ptr<FailingKeychainStore> store = std::make_shared<FailingKeychainStore>();
    std::shared_ptr<CountingAPIClient> api = std::make_shared<CountingAPIClient>(clock);
    // The session and the device identity share the store with the test, so failLoads and the
    // write log affect both.
    std::shared_ptr<SessionManager> session = std::make_shared<SessionManager>(store, service);
    std::shared_ptr<DeviceIdentityService> identity =
        std::make_shared<DeviceIdentityService>(store, service, Account::deviceID);
    std::unique_ptr<AuthService> auth = std::make_unique<AuthService>(api, session, identity);
};

} // namespace

TEST_F(AuthServiceTest, SignInRegistersThisDeviceAndStoresTheSession)
{
    signIn();

    const auto deviceID = stored(Account::deviceID);
    ASSERT_TRUE(deviceID.has_value());
    // A 36-character device identifier is stored before registration, and the same value is then
    // sent as the registered device.
    EXPECT_EQ(deviceID->size(), 36);
    EXPECT_EQ(api->loginCalls, 1);
    EXPECT_EQ(api->registerCalls, 1);
    ASSERT_TRUE(api->lastRegisteredDevice.has_value());
    EXPECT_EQ(*api->lastRegisteredDevice, DeviceInfo::current(*deviceID));
    EXPECT_EQ(api->lastRegistrationToken, stored(Account::accessToken));
    EXPECT_TRUE(stored(Account::accessToken)->startsWith("MOCK_ACCESS_"));
    EXPECT_TRUE(stored(Account::refreshToken)->startsWith("MOCK_REFRESH_"));
    EXPECT_EQ(session->userEmail(), "a@b.c");
    EXPECT_EQ(session->userID(), "user_mock");
    // The first sign-in leaves the generation at 0; later tests compare against it.
    EXPECT_EQ(auth->sessionGeneration(), 0);
}

TEST_F(AuthServiceTest, TheServiceDecidesWhetherThisDeviceMaySignIn)
{
    struct Case
    {
        const char *name;
        bool mockLimitReached;
        std::optional<DeviceRegistrationResponse> answer;
        bool signedIn;
    };
    // The cases pair the mock's own device limit with an overridden answer whose last field is
    // false, true or absent; only the mock limit and false must refuse sign-in.
    const std::vector<Case> cases{
        {"simulated device limit", true, std::nullopt, false},
        {"refused explicitly", false, DeviceRegistrationResponse{3, 3, false}, false},
        {"allowed explicitly", false, DeviceRegistrationResponse{3, 1, true}, true},
        {"absent means allowed", false, DeviceRegistrationResponse{3, 1, std::nullopt}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Signing out first makes each case start with no session, so a refused case cannot pass
        // on a token left by the previous one.
        auth->logout();
        api->mock.deviceLimitReached = c.mockLimitReached;
        api->registrationAnswer = c.answer;

        const auto outcome = finish(auth->login("a@b.c", "pw"));

        EXPECT_EQ(session->isAuthenticated(), c.signedIn);
        // A refused device must leave no access token behind, not just an unauthenticated session.
        EXPECT_EQ(stored(Account::accessToken).has_value(), c.signedIn);
        if (!c.signedIn) {
            EXPECT_TRUE(threwAPI(outcome, APIError::Kind::deviceLimitReached));
        } else {
            EXPECT_FALSE(outcome.error);
        }
    }
}

TEST_F(AuthServiceTest, AFailedSignInLeavesTheSessionAsItWas)
{
    signIn();
    const auto access = stored(Account::accessToken);
    const int generation = auth->sessionGeneration();

    // The sign-in request fails: no registration is attempted.
    api->mock.failNextRequest = APIError::offline();
    auto outcome = finish(auth->login("x@y.z", "pw"));
    EXPECT_TRUE(threwAPI(outcome, APIError::Kind::offline));
    // Still one registration, from signIn: a failed login request stops before registration is
    // tried.
    EXPECT_EQ(api->registerCalls, 1);

    // The registration fails.
    api->registrationFailure = APIError::forbidden();
    outcome = finish(auth->login("x@y.z", "pw"));
    EXPECT_TRUE(threwAPI(outcome, APIError::Kind::forbidden));
    api->registrationFailure.reset();

    // The device identifier cannot be read: the store's error, and nothing is sent.
    store->failLoads();
    // The device identifier is read before the login request goes out, so an unreadable store must
    // fail with KeychainError and leave the login count unchanged.
    const int loginCalls = api->loginCalls;
    outcome = finish(auth->login("x@y.z", "pw"));
    EXPECT_TRUE(outcome.threw<KeychainError>());
    EXPECT_EQ(api->loginCalls, loginCalls);
    store->heal();

    EXPECT_TRUE(session->isAuthenticated());
    EXPECT_EQ(session->userEmail(), "a@b.c");
    EXPECT_EQ(stored(Account::accessToken), access);
    // None of the three failures may replace the earlier session or bump the generation.
    EXPECT_EQ(auth->sessionGeneration(), generation);
}

// The password is known only while a sign-in runs; a log line written then never carries it.
TEST_F(AuthServiceTest, ThePasswordIsHiddenFromTheLogOnlyWhileItsSignInRuns)
{
    const QString password = QStringLiteral("hunter-22");
    const QString line = QStringLiteral("refused hunter-22");
    for (const bool succeeds : {true, false}) {
        SCOPED_TRACE(succeeds);
        auth->logout();
        if (!succeeds) {
            api->mock.failNextRequest = APIError::offline();
        }
        auto signingIn = track(auth->login("a@b.c", password));
        // At 500 ms the login request has not answered yet, so the password is still registered
        // with the global redactor.
        clock.advance(500ms);
        ASSERT_FALSE(signingIn->done());
        EXPECT_EQ(SecretRedactor::redactString(line), "refused REDACTED");
        clock.advance(10s);
        ASSERT_TRUE(signingIn->done());
        EXPECT_EQ(static_cast<bool>(signingIn->error), !succeeds);
        // Once the sign-in ends, whether it succeeded or failed, the password is no longer
        // redacted and the line comes back unchanged.
        EXPECT_EQ(SecretRedactor::redactString(line), line);
    }
}

TEST_F(AuthServiceTest, ConcurrentCallersShareOneRefreshAndItsOutcome)
{
    signIn();
    const auto oldRefresh = stored(Account::refreshToken);

    auto first = track(auth->refreshIfPossible());
    auto second = track(auth->refreshIfPossible());
    // The refresh counts as running right away, before any virtual time passes, so the second
    // caller joins it instead of starting another.
    EXPECT_TRUE(auth->isRefreshing());
    clock.advance(10s);
    ASSERT_TRUE(first->done() && second->done());
    EXPECT_FALSE(first->error);
    EXPECT_FALSE(second->error);
    EXPECT_EQ(api->refreshCalls, 1);
    // The request carries the refresh token from sign-in and the stored device identifier, and the
    // answer replaces the stored refresh token.
    EXPECT_EQ(api->lastRefreshToken, oldRefresh);
    EXPECT_EQ(api->lastRefreshDeviceID, stored(Account::deviceID));
    EXPECT_NE(stored(Account::refreshToken), oldRefresh);
    EXPECT_TRUE(session->isAuthenticated());
    EXPECT_FALSE(auth->isRefreshing());

    // A rejected refresh reaches every caller as the same error and leaves the tokens alone.
    const auto tokens = stored(Account::refreshToken);
    api->mock.failNextRequest = APIError::unauthorized();
    first = track(auth->refreshIfPossible());
    second = track(auth->refreshIfPossible());
    clock.advance(10s);
    EXPECT_TRUE(threwAPI(*first, APIError::Kind::unauthorized));
    EXPECT_TRUE(threwAPI(*second, APIError::Kind::unauthorized));
    // The count rises from 1 to 2, so both failing callers shared a single request.
    EXPECT_EQ(api->refreshCalls, 2);
    EXPECT_EQ(stored(Account::refreshToken), tokens);
    EXPECT_TRUE(session->isAuthenticated());
    EXPECT_FALSE(auth->isRefreshing());
}

TEST_F(AuthServiceTest, NoUsableRefreshTokenFailsWithoutARequest)
{
    struct Case
    {
        const char *name;
        std::optional<QString> refreshToken;
        bool unreadable;
    };
    // Absent, empty and unreadable tokens must all end as notAuthenticated with no request; the
    // unreadable case stores a real token that just cannot be loaded.
    const std::vector<Case> cases{
        {"none stored", std::nullopt, false},
        {"empty", QString(""), false},
        {"unreadable store", QString("r"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Healing and removing the token first keeps the previous case's failure or token from
        // leaking into this one.
        store->heal();
        store->inner().remove(service, Account::refreshToken);
        if (c.refreshToken) {
            store->inner().saveString(*c.refreshToken, service, Account::refreshToken);
        }
        store->failLoads(c.unreadable);
        const auto outcome = finish(auth->refreshIfPossible());
        EXPECT_TRUE(threwAPI(outcome, APIError::Kind::notAuthenticated));
        EXPECT_EQ(api->refreshCalls, 0);
    }
}

TEST_F(AuthServiceTest, SignOutDuringARefreshDiscardsItsTokens)
{
    struct Case
    {
        const char *name;
        bool answerArrivesAnyway;
        std::chrono::milliseconds signOutAfter;
        int requests;
    };
    // A 0 ms sign-out happens before the refresh reaches the API, so no request is counted; the
    // other two sign out mid-request at 500 ms.
    const std::vector<Case> cases{
        {"request aborted", false, 500ms, 1},
        {"answer arrives after the sign-out", true, 500ms, 1},
        {"signed out before the refresh began", false, 0ms, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case ended signed out, so each case signs in again and resets the refresh
        // count and the write log.
        signIn();
        api->refreshCalls = 0;
        api->refreshIgnoresCancellation = c.answerArrivesAnyway;
        store->clearWriteLog();

        auto refresh = track(auth->refreshIfPossible());
        if (c.signOutAfter > 0ms) {
            clock.advance(c.signOutAfter);
        }
        auth->logout();
        // Signing out ends the running refresh at once, without waiting for its request.
        EXPECT_FALSE(auth->isRefreshing());
        clock.advance(10s);

        ASSERT_TRUE(refresh->done());
        EXPECT_TRUE(refresh->threw<CancellationError>() ||
                    threwAPI(*refresh, APIError::Kind::notAuthenticated));
        EXPECT_EQ(api->refreshCalls, c.requests);
        EXPECT_EQ(stored(Account::accessToken), std::nullopt);
        EXPECT_EQ(stored(Account::refreshToken), std::nullopt);
        EXPECT_FALSE(session->isAuthenticated());
        // Every write after sign-out must be a removal, so a late answer cannot save tokens again.
        for (const QString &write : store->writeLog()) {
            EXPECT_TRUE(write.startsWith("remove ")) << write.toStdString();
        }
    }
}

TEST_F(AuthServiceTest, ARefreshAnsweredAfterANewSignInIsDiscarded)
{
    signIn();
    // The new sign-in stores its tokens at 2 s; the refresh, started at 1.5 s with the old token, answers
    // at 2.5 s.
    auto newSignIn = track(auth->login("new@b.c", "pw"));
    clock.advance(1500ms);
    auto refresh = track(auth->refreshIfPossible());
    clock.advance(10s);

    ASSERT_TRUE(newSignIn->done());
    EXPECT_FALSE(newSignIn->error);
    EXPECT_TRUE(threwAPI(*refresh, APIError::Kind::notAuthenticated));
    EXPECT_EQ(api->refreshCalls, 1);
    // The refresh sent the old token, and the stored token differs from it, so the new sign-in's
    // tokens were kept.
    EXPECT_NE(api->lastRefreshToken, stored(Account::refreshToken));
    EXPECT_EQ(session->userEmail(), "new@b.c");
    EXPECT_TRUE(session->isAuthenticated());
}

TEST_F(AuthServiceTest, RefreshWorksAgainAfterSignOutAndANewSignIn)
{
    signIn();
    // Signing out at 500 ms cancels this refresh before it answers.
    auto stale = track(auth->refreshIfPossible());
    clock.advance(500ms);
    auth->logout();
    signIn();
    const auto signInRefresh = stored(Account::refreshToken);

    const auto outcome = finish(auth->refreshIfPossible());

    EXPECT_TRUE(stale->error);
    EXPECT_FALSE(outcome.error);
    EXPECT_EQ(api->lastRefreshToken, signInRefresh);
    EXPECT_NE(stored(Account::refreshToken), signInRefresh);
    EXPECT_TRUE(session->isAuthenticated());
    // One sign-out and one new sign-in since the first session bring the generation from 0 to 1.
    EXPECT_EQ(auth->sessionGeneration(), 1);
}

TEST_F(AuthServiceTest, AStaleRefreshNeverClearsTheRefreshThatReplacedIt)
{
    signIn();
    auto stale = track(auth->refreshIfPossible());
    clock.advance(500ms);
    auth->logout();
    // A new session appears before the cancelled refresh's caller has woken up, and a new refresh starts.
    store->inner().saveString("R2", service, Account::refreshToken);
    auto current = track(auth->refreshIfPossible());
    // After this, the stale caller has finished, while the current refresh, which needs a
    // simulated second, is still in flight.
    VirtualClock::drain();
    ASSERT_TRUE(stale->done());

    // A third caller must join the running refresh, not start a second one next to it.
    EXPECT_TRUE(auth->isRefreshing());
    auto joined = track(auth->refreshIfPossible());
    clock.advance(10s);

    EXPECT_FALSE(current->error);
    EXPECT_FALSE(joined->error);
    // Two requests: one from the stale refresh and one from the current refresh, which the joined
    // caller shared.
    EXPECT_EQ(api->refreshCalls, 2);
    EXPECT_EQ(api->lastRefreshToken, "R2");
}

TEST_F(AuthServiceTest, ARefreshWhoseServiceIsGoneFailsWithoutARequest)
{
    signIn();
    auto refresh = track(auth->refreshIfPossible());
    // The service is destroyed before any time passes; as in the 0 ms sign-out case, the refresh
    // has not reached the API yet.
    auth.reset();
    clock.advance(10s);
    EXPECT_TRUE(threwAPI(*refresh, APIError::Kind::notAuthenticated));
    EXPECT_EQ(api->refreshCalls, 0);
    // The refresh fails on its own and leaves the stored session untouched.
    EXPECT_TRUE(session->isAuthenticated());
}
