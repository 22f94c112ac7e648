/*
 * Tests the application state's dashboard refresh paths, each on a state that starts signed in
 * from a stored session. Tests either preset the controlled service's answers with answerAll, so
 * calls resolve as time runs, or leave calls queued and resolve them later with finishWaiting.
 * Time then moves through settle, step or stepUntil, and the tests read the feedback banner, the
 * loading flags, call counts and the ping service. Covered cases are the banner's timed clearing
 * and language, the version gate, retries after a failed first load, overlapping loads, and server
 * lists that arrive while connected, come back empty, or cannot be requested without a token.
 */
#include "App/AppStateHarness.h"

namespace {

// English banner texts; the fixture fixes the system languages to en-US, and these tests only
// change the language through the appLanguage setting.
const QString refreshing = QStringLiteral("refreshing dashboard…");
const QString refreshed = QStringLiteral("dashboard refreshed.");
const QString failedText = QStringLiteral("couldn't refresh. check your connection or logs.");

} // namespace

class AppStateDashboardTest : public AppStateFixture
{
protected:
    // storeSession must run before makeState, because the state decides whether it starts signed
    // in from the store at construction.
    void SetUp() override
    {
        AppStateFixture::SetUp();
        storeSession();
        makeState();
    }

    // Sets preset answers, so later calls of the three dashboard requests resolve as time runs;
    // finishWaiting instead resolves calls that are already queued.
    void answerAll()
    {
        api->subscriptions.answer = [] { return subscription(); };
        api->serverLists.answer = [] {
            return ServerListResponse{{server("a", "127.0.0.1", 9)}, std::nullopt};
        };
        api->configs.answer = [] { return ControlledAPIClient::sampleConfigResponse(); };
    }

    // Resolves every queued call of the three requests in one go, all with the same sample data or
    // all with a timeout error.
    void finishWaiting(bool succeed)
    {
        if (succeed) {
            api->subscriptions.succeedAll(subscription());
            api->serverLists.succeedAll(ServerListResponse{{server("a", "127.0.0.1", 9)}, std::nullopt});
            api->configs.succeedAll(ControlledAPIClient::sampleConfigResponse());
        } else {
            api->subscriptions.failAll(APIError::timeout());
            api->serverLists.failAll(APIError::timeout());
            api->configs.failAll(APIError::timeout());
        }
    }
};

TEST_F(AppStateDashboardTest, TheBannerClearsAfterThreeSecondsOnlyIfItStillShowsItsText)
{
    // No answers are preset, so the three requests stay queued and the in-progress text and flags
    // can be read mid-refresh.
    auto first = track(state->refreshDashboardDataWithFeedback());
    settle();
    EXPECT_EQ(state->dashboardFeedbackMessage(), refreshing);
    EXPECT_TRUE(state->isRefreshingDashboard());
    EXPECT_TRUE(state->didAttemptDashboardLoad());

    // A second tap while one runs does nothing.
    auto tap = track(state->refreshDashboardDataWithFeedback());
    settle();
    // The subscription count still at one shows the second call sent nothing of its own.
    EXPECT_TRUE(tap->done());
    EXPECT_EQ(api->subscriptions.count(), 1);

    finishWaiting(true);
    settle();
    ASSERT_TRUE(first->done());
    EXPECT_TRUE(first->get());
    EXPECT_EQ(state->dashboardFeedbackMessage(), refreshed);
    EXPECT_FALSE(state->isRefreshingDashboard());

    // Timeline: the first banner was set at about zero, so its clear is due at 3s. After this 2s
    // step, the failing refresh sets its banner at 2s, due at 5s. Stepping 1.5s reaches 3.5s,
    // which is past the first timer only. Two more seconds reach 5.5s, which is past both.
    step(2s);
    auto second = track(state->refreshDashboardDataWithFeedback());
    settle();
    finishWaiting(false);
    settle();
    ASSERT_TRUE(second->done());
    EXPECT_FALSE(second->get());
    EXPECT_EQ(state->dashboardFeedbackMessage(), failedText);

    // The first banner's timer fires and leaves the newer text alone; the second's clears it.
    step(1500ms);
    EXPECT_EQ(state->dashboardFeedbackMessage(), failedText);
    step(2s);
    EXPECT_EQ(state->dashboardFeedbackMessage(), std::nullopt);
}

TEST_F(AppStateDashboardTest, FeedbackTextsFollowTheInterfaceLanguage)
{
    // The setting is written before the refresh starts, and the in-progress text is checked right
    // after the call with no time run, so the localized text must be there at once.
    settings.setValue("appLanguage", "chinese");
    answerAll();
    auto refresh = track(state->refreshDashboardDataWithFeedback());
    EXPECT_EQ(state->dashboardFeedbackMessage(), QString("正在刷新主页…"));
    ASSERT_TRUE(stepUntil([&] { return refresh->done(); }));
    EXPECT_EQ(state->dashboardFeedbackMessage(), QString("主页已刷新。"));
}

TEST_F(AppStateDashboardTest, AnyOfTheThreeRequestsRaisesTheVersionGate)
{
    // Each pass builds a new client and state, so call counts and the gate from the previous pass
    // cannot leak, and the pass ends by dropping its state.
    for (const char *request : {"subscription", "servers", "config"}) {
        SCOPED_TRACE(request);
        api = std::make_shared<ControlledAPIClient>();
        makeState();
        answerAll();
        if (QString(request) == "subscription") {
            api->subscriptions.answer = []() -> SubscriptionStatus {
                throw APIError::clientUpgradeRequired();
            };
        } else if (QString(request) == "servers") {
            api->serverLists.answer = []() -> ServerListResponse { throw APIError::clientUpgradeRequired(); };
        } else {
            // The pipeline passes it on wrapped.
            api->configs.answer = []() -> VPNConfigResponse { throw APIError::clientUpgradeRequired(); };
        }
        auto load = track(state->refreshDashboardDataWithFeedback());
        ASSERT_TRUE(stepUntil([&] { return load->done(); }));
        EXPECT_FALSE(load->get());
        EXPECT_TRUE(state->clientUpgradeRequired());
        // The test expects this error to fail the load without any session refresh being tried.
        EXPECT_EQ(api->refreshes.count(), 0);
        state.reset();
    }
}

TEST_F(AppStateDashboardTest, OtherFailuresLeaveTheVersionGateShut)
{
    answerAll();
    // Only the server list fails. The subscription is still expected to be applied, so one failing
    // request does not discard the results of the others.
    api->serverLists.answer = []() -> ServerListResponse { throw APIError::server(500, QString("boom")); };
    auto load = track(state->refreshDashboardDataWithFeedback());
    ASSERT_TRUE(stepUntil([&] { return load->done(); }));
    EXPECT_FALSE(load->get());
    EXPECT_FALSE(state->clientUpgradeRequired());
    EXPECT_EQ(state->subscription(), subscription());
}

TEST_F(AppStateDashboardTest, AFailedFirstLoadIsTriedAgainAtTheNextAppearance)
{
    // No answers are preset, so the first load waits until finishWaiting fails its requests.
    auto first = track(state->refreshDashboardDataIfNeeded());
    settle();
    finishWaiting(false);
    ASSERT_TRUE(stepUntil([&] { return first->done(); }));

    answerAll();
    auto second = track(state->refreshDashboardDataIfNeeded());
    ASSERT_TRUE(stepUntil([&] { return second->done(); }));
    auto third = track(state->refreshDashboardDataIfNeeded());
    ASSERT_TRUE(stepUntil([&] { return third->done(); }));
    // Two subscription requests in all: the failed first load sent one, the second call sent
    // another because that load never succeeded, and the third call sent none after the success.
    EXPECT_EQ(api->subscriptions.count(), 2);
}

TEST_F(AppStateDashboardTest, ARefreshDuringTheFirstLoadSendsASecondSetAndBothApply)
{
    auto load = track(state->refreshDashboardDataIfNeeded());
    auto refresh = track(state->refreshDashboardDataWithFeedback());
    settle();
    // Both calls queue their own subscription request, and they are answered in order, first then
    // second.
    EXPECT_EQ(api->subscriptions.pending(), 2u);
    api->subscriptions.succeed(subscription("first"));
    api->subscriptions.succeed(subscription("second"));
    api->serverLists.succeedAll(ServerListResponse{{server("a", "127.0.0.1", 9)}, std::nullopt});
    api->configs.succeedAll(ControlledAPIClient::sampleConfigResponse());
    ASSERT_TRUE(stepUntil([&] { return load->done() && refresh->done(); }));
    EXPECT_TRUE(refresh->get());
    // The later answer is the one left in the state.
    EXPECT_EQ(state->subscription()->planName, "second");
}

TEST_F(AppStateDashboardTest, AServerListArrivingWhileConnectedWaitsForTheTunnelToGoDown)
{
    // Forced through the fixture's test access hook, so the state starts connected without a
    // connect.
    setConnectionState(ConnectionState::connected(ConnectionMetadata::make(clock.wallNow())));
    answerAll();
    auto servers = track(state->refreshServers(false, state->sessionGeneration()));
    ASSERT_TRUE(stepUntil([&] { return servers->done(); }));
    EXPECT_TRUE(servers->get());
    // The ping service stays off while the tunnel is up and is expected to start once the state
    // goes to disconnected.
    EXPECT_FALSE(state->ping().isRunning());

    setConnectionState(ConnectionState::disconnected());
    EXPECT_TRUE(state->ping().isRunning());
}

TEST_F(AppStateDashboardTest, AnEmptyServerListWhileDisconnectedClearsTheSamples)
{
    // A sample is seeded first, so the test can see that the empty list clears it.
    state->ping().supplySamples({{"a.example:443", PingService::Sample{20ms, clock.wallNow(), true}}});
    api->serverLists.answer = [] { return ServerListResponse{{}, std::nullopt}; };
    auto servers = track(state->refreshServers(false, state->sessionGeneration()));
    ASSERT_TRUE(stepUntil([&] { return servers->done(); }));
    EXPECT_TRUE(state->ping().samples().empty());
    EXPECT_FALSE(state->ping().isRunning());
}

TEST_F(AppStateDashboardTest, AMissingTokenFailsQuietly)
{
    // Only the access token is removed. The state still counts as signed in, yet the test expects
    // the refresh to fail before any server list request.
    store->remove(AppEnvironment::keychainService, "auth.access_token");
    auto servers = track(state->refreshServers(false, state->sessionGeneration()));
    ASSERT_TRUE(stepUntil([&] { return servers->done(); }));
    EXPECT_FALSE(servers->get());
    EXPECT_EQ(api->serverLists.count(), 0);
    EXPECT_TRUE(state->isLoggedIn());
}
