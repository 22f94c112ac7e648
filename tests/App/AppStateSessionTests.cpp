/*
 * Tests sign-in, session refresh and sign-out in the application state. Most tests use
 * startSignedIn, which stores a session and builds the state, and then startFeedbackRefresh, whose
 * three dashboard requests stay queued until the test fails or answers them. They check the
 * session generation count, the text shown for refused sign-ins, one shared token refresh for
 * requests refused together, and dropped results of requests that finish after sign-out. They also
 * check that the tunnel stops before the session ends, that sign-out keeps the device and
 * settings, and that a refresh from an older session cannot sign out a newer one.
 */
#include "App/AppStateHarness.h"

class AppStateSessionTest : public AppStateFixture
{
protected:
    // Signed in from the store, with the three dashboard requests waiting for the test.
    void startSignedIn()
    {
        storeSession();
        makeState();
        ASSERT_TRUE(state->isLoggedIn());
    }

    std::shared_ptr<Outcome<bool>> startFeedbackRefresh()
    {
        // Time is settled after the start, so the three requests are queued at the client and the
        // test can count, fail or answer them.
        auto outcome = track(state->refreshDashboardDataWithFeedback());
        settle();
        return outcome;
    }

    void answerDashboard()
    {
        // Unlike the dashboard tests' answers, this server list names server a as recommended,
        // which the load test checks.
        api->subscriptions.answer = [] { return subscription(); };
        api->serverLists.answer = [] {
            return ServerListResponse{{server("a", "127.0.0.1", 9)}, QString("a")};
        };
        api->configs.answer = [] { return ControlledAPIClient::sampleConfigResponse(); };
    }
};

TEST_F(AppStateSessionTest, SignInRaisesTheGenerationOnceAndMirrorsTheSession)
{
    makeState();
    signIn();
    // A fresh state is at generation 0, as the refusal test also expects, and one successful
    // sign-in takes it to 1.
    EXPECT_EQ(state->sessionGeneration(), 1);
    EXPECT_FALSE(state->isAuthenticating());
    EXPECT_EQ(state->userEmail(), QString("ada@example.com"));
    EXPECT_EQ(state->userID(), QString("user-1"));
    EXPECT_EQ(state->loginErrorMessage(), std::nullopt);
}

TEST_F(AppStateSessionTest, SignInFailuresShowTheServiceTextOrTheErrorDescription)
{
    makeState();
    // A 401 answers the credentials just typed, not an expired session.
    const struct
    {
        const char *language;
        APIError error;
        QString shown;
    } refusals[] = {
        {"english", APIError::unauthorized(), "wrong email or password."},
        {"chinese", APIError::unauthorized(), "邮箱或密码错误。"},
        {"chinese", APIError::rateLimited(), APIError::rateLimited().userMessage(AppLanguage::chinese)},
    };
    // The same state serves every row. Each row sets the language before its attempt, and each
    // failure must leave the generation at 0 and authentication finished.
    for (const auto &refusal : refusals) {
        SCOPED_TRACE(refusal.shown.toStdString());
        settings.setValue("appLanguage", refusal.language);
        api->logins.answer = [error = refusal.error]() -> AuthResponse { throw error; };
        auto first = track(state->login("ada@example.com", "wrong"));
        ASSERT_TRUE(stepUntil([&] { return first->done(); }));
        EXPECT_EQ(state->loginErrorMessage(), refusal.shown);
        EXPECT_FALSE(state->isAuthenticating());
        EXPECT_EQ(state->sessionGeneration(), 0);
    }

    // The store refuses the tokens: not a service error.
    api->answerSignInAndRefresh();
    // The service accepts, but saving the access token fails. The test expects a non-empty error
    // text different from the 401 text, no sign-in, and no session line in the log.
    store->failSavesTo("auth.access_token");
    auto second = track(state->login("ada@example.com", "secret"));
    ASSERT_TRUE(stepUntil([&] { return second->done(); }));
    ASSERT_TRUE(state->loginErrorMessage().has_value());
    EXPECT_FALSE(state->loginErrorMessage()->isEmpty());
    EXPECT_NE(state->loginErrorMessage(), APIError::unauthorized().userMessage(AppLanguage::chinese));
    EXPECT_FALSE(state->isLoggedIn());
    EXPECT_EQ(state->sessionGeneration(), 0);
    EXPECT_TRUE(loggedMatching("session").empty());
}

// The session reports signed in before the sign-in call returns; a load started by that report belongs to
// the new session.
TEST_F(AppStateSessionTest, SignInThenLoadAtOnceAppliesTheResults)
{
    makeState();
    answerDashboard();
    std::shared_ptr<Outcome<void>> load;
    // Runs on isLoggedInChanged, before signIn's wait is over. The load guard keeps a second
    // emission from starting another load.
    QObject::connect(state.get(), &AppState::isLoggedInChanged, state.get(), [&] {
        if (state->isLoggedIn() && !load) {
            load = track(state->refreshDashboardDataIfNeeded());
        }
    });
    signIn();
    ASSERT_TRUE(load);
    ASSERT_TRUE(stepUntil([&] { return load->done(); }));
    EXPECT_EQ(state->subscription(), subscription());
    EXPECT_EQ(state->servers().size(), 1);
    EXPECT_EQ(state->recommendedServerID(), QString("a"));
    EXPECT_TRUE(state->didAttemptDashboardLoad());

    // Loaded once per session: the next appearance asks for nothing.
    const int asked = api->subscriptions.count();
    auto again = track(state->refreshDashboardDataIfNeeded());
    ASSERT_TRUE(stepUntil([&] { return again->done(); }));
    EXPECT_EQ(api->subscriptions.count(), asked);
}

TEST_F(AppStateSessionTest, ThreeRequestsRefusedTogetherShareOneRefreshAndRetryOnceEach)
{
    startSignedIn();
    // The refresh answer is preset, so the single refresh resolves as soon as it is requested.
    api->refreshes.answer = [] { return AuthResponse{"ACCESS-1", "REFRESH-1", 3600, std::nullopt}; };
    auto refresh = startFeedbackRefresh();
    ASSERT_EQ(api->subscriptions.pending(), 1u);
    ASSERT_EQ(api->serverLists.pending(), 1u);
    ASSERT_EQ(api->configs.pending(), 1u);

    api->subscriptions.fail(APIError::unauthorized());
    api->serverLists.fail(APIError::unauthorized());
    api->configs.fail(APIError::unauthorized());
    // All three fail with 401 before time runs, and the test expects them to share one refresh
    // instead of starting three.
    settle();
    EXPECT_EQ(api->refreshes.count(), 1);

    answerDashboard();
    api->subscriptions.succeedAll(subscription());
    api->serverLists.succeedAll(ServerListResponse{{server("a", "127.0.0.1", 9)}, std::nullopt});
    api->configs.succeedAll(ControlledAPIClient::sampleConfigResponse());
    ASSERT_TRUE(stepUntil([&] { return refresh->done(); }));

    EXPECT_TRUE(refresh->get());
    EXPECT_EQ(api->refreshes.count(), 1);
    EXPECT_EQ(api->subscriptions.count(), 2);
    EXPECT_EQ(api->serverLists.count(), 2);
    EXPECT_EQ(api->configs.count(), 2);
    // The retries carry the new token.
    EXPECT_EQ(api->accessTokens.count("ACCESS-1"), 3);
    EXPECT_TRUE(state->isLoggedIn());
}

TEST_F(AppStateSessionTest, AFailedRefreshSignsOutOnceAndLogsOnce)
{
    startSignedIn();
    // A modal is opened, so the test can see the failed refresh close it while signing out.
    state->setProperty("activeDashboardModal", "logs");
    api->refreshes.answer = []() -> AuthResponse { throw APIError::unauthorized(); };
    auto refresh = startFeedbackRefresh();
    api->subscriptions.fail(APIError::unauthorized());
    api->serverLists.fail(APIError::unauthorized());
    api->configs.fail(APIError::unauthorized());
    ASSERT_TRUE(stepUntil([&] { return refresh->done(); }));

    EXPECT_FALSE(refresh->get());
    EXPECT_EQ(api->refreshes.count(), 1);
    EXPECT_EQ(api->subscriptions.count(), 1);
    const auto lines = loggedMatching("session refresh failed: ");
    ASSERT_EQ(lines.size(), 1u);
    // rfind at position 0 checks that the line starts with the level and source prefix.
    EXPECT_EQ(lines.front().rfind("warn app session refresh failed: ", 0), 0u);
    EXPECT_FALSE(state->isLoggedIn());
    EXPECT_FALSE(state->env().session()->isAuthenticated());
    EXPECT_EQ(state->activeDashboardModal(), std::nullopt);
    EXPECT_EQ(state->sessionGeneration(), 2);
}

TEST_F(AppStateSessionTest, ASignOutDuringARequestDiscardsItsResult)
{
    startSignedIn();
    auto refresh = startFeedbackRefresh();
    auto logout = track(state->performLogout(true));
    ASSERT_TRUE(stepUntil([&] { return logout->done(); }));

    // These answers arrive after sign-out has finished. The test expects none of them applied, and
    // the failure banner shown instead.
    api->subscriptions.succeed(subscription());
    api->serverLists.succeed(ServerListResponse{{server("a", "127.0.0.1", 9)}, QString("a")});
    api->configs.succeed(ControlledAPIClient::sampleConfigResponse());
    ASSERT_TRUE(stepUntil([&] { return refresh->done(); }));

    EXPECT_FALSE(refresh->get());
    EXPECT_EQ(state->subscription(), std::nullopt);
    EXPECT_TRUE(state->servers().isEmpty());
    EXPECT_EQ(state->recommendedServerID(), std::nullopt);
    EXPECT_EQ(state->dashboardFeedbackMessage(), QString("couldn't refresh. check your connection or logs."));
}

TEST_F(AppStateSessionTest, SignOutStopsTheTunnelBeforeItEndsTheSession)
{
    startSignedIn();
    // launchAtLogin is set, so the test can see that sign-out keeps settings.
    settings.setValue("launchAtLogin", true);
    auto connect = track(state->connect());
    // Waits for the config download stage, so sign-out meets a connect that is still in progress.
    ASSERT_TRUE(stepUntil([&] { return state->connectionState().kind() == Kind::downloadingConfig; }));

    std::optional<ConnectionState> stateWhenSignedOut;
    // Records the connection state at the moment the session reports its change; disconnected
    // there means the tunnel stopped first.
    QObject::connect(state->env().session().get(), &SessionManager::isAuthenticatedChanged, state.get(),
                     [&] { stateWhenSignedOut = state->connection().state(); });
    auto logout = track(state->performLogout(true));
    ASSERT_TRUE(stepUntil([&] { return logout->done(); }));

    ASSERT_TRUE(stateWhenSignedOut.has_value());
    EXPECT_EQ(stateWhenSignedOut->kind(), Kind::disconnected);
    EXPECT_FALSE(state->isLoggedIn());
    EXPECT_EQ(state->userEmail(), std::nullopt);
    // Settings stay.
    EXPECT_TRUE(state->launchAtLogin());
    // The cancelled connect's outcome is still expected to finish.
    ASSERT_TRUE(stepUntil([&] { return connect->done(); }));
}

TEST_F(AppStateSessionTest, SignOutDeletesTheCachedConfigurationAndKeepsTheDevice)
{
    startSignedIn();
    const QString deviceID = state->env().identity()->getOrCreateID();
    // A config file is written, so sign-out has a file to delete. The device ID read before it
    // must match the one read afterwards.
    state->env().configService().writer().write(R"({"outbounds":[]})");
    ASSERT_TRUE(QFile::exists(configPath()));

    auto logout = track(state->performLogout(true));
    ASSERT_TRUE(stepUntil([&] { return logout->done(); }));
    EXPECT_FALSE(QFile::exists(configPath()));
    EXPECT_EQ(state->env().identity()->getOrCreateID(), deviceID);
    EXPECT_FALSE(state->traffic().isRunning());
    EXPECT_FALSE(state->ping().isRunning());
}

// A refresh that outlived its session must not sign out the session that is current when it fails.
TEST_F(AppStateSessionTest, AStaleRefreshFailureNeitherLogsNorSignsOut)
{
    // Runs with both values of the logout flag. Each pass builds a new client, store and state, so
    // the previous pass leaves nothing behind.
    for (const bool cancelRefresh : {true, false}) {
        SCOPED_TRACE(cancelRefresh);
        api = std::make_shared<ControlledAPIClient>();
        store = std::make_shared<FailingKeychainStore>();
        startSignedIn();
        auto request = track(state->refreshServers(false, state->sessionGeneration()));
        // The server list's 401 starts a session refresh, which the test keeps waiting.
        api->serverLists.fail(APIError::unauthorized());
        settle();
        ASSERT_EQ(api->refreshes.pending(), 1u);

        auto logout = track(state->performLogout(cancelRefresh));
        ASSERT_TRUE(stepUntil([&] { return logout->done(); }));
        signIn();
        // The generation of the new session, which the late failure must not change.
        const int generation = state->sessionGeneration();

        // The old refresh's answer arrives only now.
        api->refreshes.fail(APIError::unauthorized());
        ASSERT_TRUE(stepUntil([&] { return request->done(); }));
        // One more second gives any late handling of the old failure time to run before the
        // checks.
        step(1s);

        EXPECT_FALSE(request->get());
        EXPECT_TRUE(state->isLoggedIn());
        EXPECT_TRUE(state->env().session()->isAuthenticated());
        EXPECT_EQ(state->sessionGeneration(), generation);
        EXPECT_TRUE(loggedMatching("session refresh failed").empty());
        state.reset();
    }
}
