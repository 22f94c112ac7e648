/*
 * Tests AppState commands on a fixture whose clock, tunnel system, login items, API client,
 * settings and log are fakes. It covers connecting and toggling and when the last-connected time
 * is stamped, auto-connect on launch, launch-at-login sync and its failures, and the order of
 * disconnect-and-quit. It also covers the billing link, with its session check, refresh retry and
 * https-only rule, and the website URL. Async commands are tracked as outcomes and driven by
 * stepping the fake clock until they are done.
 */
#include "App/AppStateHarness.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <unistd.h>

class AppStateCommandsTest : public AppStateFixture
{
protected:
    // Stores a session before building the state, so AppState starts signed in; the default uses
    // the simulated connection.
    void startSignedIn(bool simulatedConnection = true)
    {
        storeSession();
        makeState(simulatedConnection);
    }

    // The billing link's outcome, run to its end.
    Outcome<QUrl> billing()
    {
        // Passes the current session generation so the request is not treated as stale; a request
        // that never finishes records a test failure.
        auto outcome = track(state->fetchBillingPortalURL(false, state->sessionGeneration()));
        EXPECT_TRUE(stepUntil([&] { return outcome->done(); }));
        return *outcome;
    }

    // Empty when the outcome holds a value; exceptions of other types are not caught here and
    // propagate.
    static QString billingText(const Outcome<QUrl> &outcome)
    {
        try {
            outcome.get();
        } catch (const AppState::BillingError &error) {
            return error.description();
        }
        return {};
    }
};

// The time is stamped only on reaching connected: a toggle that disconnects leaves it, and
// toggling back stamps the clock's wall time after the 5 s step.
TEST_F(AppStateCommandsTest, ConnectAndToggleStampTheTimeOnlyWhenTheyEndConnected)
{
    startSignedIn();
    auto connect = track(state->connect());
    ASSERT_TRUE(stepUntil([&] { return connect->done(); }));
    ASSERT_EQ(state->connectionState().kind(), Kind::connected);
    const auto stamped = state->lastConnectedAt();
    EXPECT_EQ(stamped, clock.wallNow());
    EXPECT_TRUE(state->property("lastConnectedAt").toDateTime().isValid());

    // Advances the clock, so a new stamp would differ from the first.
    step(5s);
    auto toggle = track(state->toggleConnection());
    ASSERT_TRUE(stepUntil([&] { return toggle->done(); }));
    EXPECT_NE(state->connectionState().kind(), Kind::connected);
    EXPECT_EQ(state->lastConnectedAt(), stamped);

    auto again = track(state->toggleConnection());
    ASSERT_TRUE(stepUntil([&] { return again->done(); }));
    EXPECT_EQ(state->connectionState().kind(), Kind::connected);
    EXPECT_EQ(state->lastConnectedAt(), clock.wallNow());
}

// Without the simulated connection, and with activation needing user approval, connect ends failed
// and no time is recorded.
TEST_F(AppStateCommandsTest, AConnectThatFailsLeavesTheTimeAlone)
{
    startSignedIn(false);
    tunnels.setActivationAnswer(FakeTunnelSystem::ActivationAnswer::needsUserApproval());
    auto connect = track(state->connect());
    ASSERT_TRUE(stepUntil([&] { return connect->done(); }));
    EXPECT_EQ(state->connectionState().kind(), Kind::failed);
    EXPECT_EQ(state->lastConnectedAt(), std::nullopt);
}

// Auto-connect needs the setting on, a stored session, and a state other than connecting or
// reconnecting; failed, idle, helperRequired and disconnected all let it run. A run logs one info
// line and ends connected; otherwise the state is untouched.
TEST_F(AppStateCommandsTest, AutoConnectRunsOnlyWhenWantedSignedInAndTheTunnelIsFree)
{
    struct Row
    {
        bool wanted;
        bool signedIn;
        ConnectionState before;
        bool connects;
    };
    const Row rows[] = {
        {true, true, ConnectionState::failed(ConnectionError::serverUnreachable()), true},
        {true, true, ConnectionState::idle(), true},
        {true, true, ConnectionState::helperRequired(), true},
        {true, true, ConnectionState::disconnected(), true},
        {true, true, ConnectionState::connecting(), false},
        {true, true, ConnectionState::reconnecting("wake"), false},
        {false, true, ConnectionState::idle(), false},
        {true, false, ConnectionState::idle(), false},
    };
    int index = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(index++);
        // A fresh store per row, so a session saved by an earlier row cannot sign this row in.
        store = std::make_shared<FailingKeychainStore>();
        if (row.signedIn) {
            storeSession();
        }
        makeState();
        settings.setValue("autoConnectOnLaunch", row.wanted);
        setConnectionState(row.before);
        auto run = track(state->autoConnectIfDesired());
        ASSERT_TRUE(stepUntil([&] { return run->done(); }));
        EXPECT_EQ(loggedMatching("auto-connect on launch").size(), row.connects ? 1u : 0u);
        if (row.connects) {
            EXPECT_EQ(loggedMatching("auto-connect on launch").front(), "info app auto-connect on launch");
            EXPECT_EQ(state->connectionState().kind(), Kind::connected);
        } else {
            EXPECT_EQ(state->connectionState(), row.before);
        }
        setConnectionState(ConnectionState::idle());
        state.reset();
        // Removed so the wanted flag does not leak into the next row.
        settings.remove("autoConnectOnLaunch");
    }
}

// When wanted, the item is registered unless it is already enabled; when unwanted, only an enabled
// or stale item is unregistered. No row logs anything.
TEST_F(AppStateCommandsTest, LaunchAtLoginFollowsTheSettingAndTheItemStatus)
{
    using Status = LoginItemService::Status;
    struct Row
    {
        bool wanted;
        Status status;
        int registers;
        int unregisters;
    };
    const Row rows[] = {
        {true, Status::notRegistered, 1, 0},
        {true, Status::requiresApproval, 1, 0},
        {true, Status::notFound, 1, 0},
        {true, Status::enabled, 0, 0},
        {false, Status::enabled, 0, 1},
        {false, Status::notRegistered, 0, 0},
        {false, Status::requiresApproval, 0, 0},
        {true, Status::stale, 1, 0},
        {false, Status::stale, 0, 1},
    };
    makeState();
    int index = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(index++);
        *loginItems = FakeLoginItemService();
        loginItems->currentStatus = row.status;
        state->setLaunchAtLogin(row.wanted);
        state->syncLaunchAtLogin();
        EXPECT_EQ(loginItems->registerCount, row.registers);
        EXPECT_EQ(loginItems->unregisterCount, row.unregisters);
    }
    EXPECT_TRUE(loggedMatching("launch-at-login").empty());
}

// A real XDG autostart service over a folder it cannot write: one warning in the system category,
// and the setting stays on.
TEST_F(AppStateCommandsTest, AnUnwritableAutostartFolderLogsOneWarningAndKeepsTheSetting)
{
    QTemporaryDir home;
    const QString folder = home.filePath("autostart");
    if (::geteuid() == 0) {
        // Permissions do not stop root; a file where the folder should be does.
        QFile blocker(folder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    } else {
        ASSERT_TRUE(QDir().mkpath(folder));
        // Read and execute only, so writing the desktop file fails for a user other than root.
        ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    AppState::Services services = fakeServices();
    services.loginItems = std::make_shared<XdgAutostartLoginItemService>(folder, "/usr/bin/quorvane-client");
    makeState(true, std::move(services));

    state->setLaunchAtLogin(true);
    state->syncLaunchAtLogin();
    const auto lines = loggedMatching("launch-at-login update failed: ");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines.front().rfind("warn system launch-at-login update failed: ", 0), 0u);
    EXPECT_TRUE(state->launchAtLogin());
    // Gives write permission back so the temporary directory can be removed.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// A generic login-item failure logs its text once and keeps the setting on; the next sync
// registers again, and the item ends enabled.
TEST_F(AppStateCommandsTest, ALoginItemFailureLogsOneWarningAndKeepsTheSetting)
{
    makeState();
    loginItems->failure = LoginItemError("couldn't write /home/ada/.config/autostart/x.desktop: denied");
    state->setLaunchAtLogin(true);
    state->syncLaunchAtLogin();
    EXPECT_EQ(loggedMatching("launch-at-login"),
              std::vector<std::string>{"warn system launch-at-login update failed: couldn't write "
                                       "/home/ada/.config/autostart/x.desktop: denied"});
    EXPECT_TRUE(state->launchAtLogin());
    // The next sync tries again.
    state->syncLaunchAtLogin();
    EXPECT_EQ(loginItems->registerCount, 2);
    EXPECT_EQ(loginItems->currentStatus, LoginItemService::Status::enabled);
}

// Unlike a generic failure, an unlaunchable path turns the setting off and sets
// launchAtLoginPathRefused with one change signal; switching the setting on again clears that
// flag.
TEST_F(AppStateCommandsTest, AProgramPathTheDesktopCannotStartTurnsTheSwitchOffAndSaysWhy)
{
    makeState();
    QSignalSpy refused(state.get(), &AppState::launchAtLoginPathRefusedChanged);
    loginItems->failure =
        LoginItemError("the desktop cannot start /opt/100%/q", LoginItemError::Kind::unlaunchablePath);
    state->setLaunchAtLogin(true);
    state->syncLaunchAtLogin();
    EXPECT_FALSE(state->launchAtLogin());
    EXPECT_TRUE(state->launchAtLoginPathRefused());
    EXPECT_EQ(refused.count(), 1);
    EXPECT_EQ(loggedMatching("launch-at-login"),
              std::vector<std::string>{"warn system launch-at-login update failed: the desktop cannot start "
                                       "/opt/100%/q"});

    // Trying again starts afresh.
    state->setLaunchAtLogin(true);
    EXPECT_FALSE(state->launchAtLoginPathRefused());
    state->syncLaunchAtLogin();
    EXPECT_EQ(loginItems->currentStatus, LoginItemService::Status::enabled);
}

// With no such settings on this desktop, nothing reaches the opener.
TEST_F(AppStateCommandsTest, TheDesktopHasNoExtensionSettingsToOpen)
{
    makeState();
    openSucceeds = false;
    state->openSystemExtensionSettings();
    EXPECT_TRUE(opened.isEmpty());
}

// Confirming clears the pending flag at once but quits only after the tunnel is down: the quit
// count stays 0 until the task ends, and the kind recorded at quit is disconnected.
TEST_F(AppStateCommandsTest, DisconnectAndQuitStopsTheTunnelFirst)
{
    startSignedIn();
    auto connect = track(state->connect());
    ASSERT_TRUE(stepUntil([&] { return connect->done(); }));
    state->setPendingTerminationConfirmation(true);

    auto quit = track(state->confirmDisconnectAndQuit());
    EXPECT_FALSE(state->pendingTerminationConfirmation());
    EXPECT_EQ(quitCount, 0);
    ASSERT_TRUE(stepUntil([&] { return quit->done(); }));
    EXPECT_EQ(quitCount, 1);
    EXPECT_EQ(kindAtQuit, Kind::disconnected);
}

// A generation captured before logout is stale: the request fails with kind server and the
// not-signed-in text in the chosen language, and no billing request is sent.
TEST_F(AppStateCommandsTest, TheBillingLinkNeedsTheSessionThatAskedForIt)
{
    startSignedIn();
    const int generation = state->sessionGeneration();
    auto logout = track(state->performLogout(true));
    ASSERT_TRUE(stepUntil([&] { return logout->done(); }));

    for (const auto &[language, text] :
         {std::pair{"english", "sign in first"}, std::pair{"chinese", "请先登录"}}) {
        settings.setValue("appLanguage", language);
        auto outcome = track(state->fetchBillingPortalURL(false, generation));
        ASSERT_TRUE(stepUntil([&] { return outcome->done(); }));
        EXPECT_EQ(billingText(*outcome), QString(text));
        const auto error = [&]() -> std::optional<AppState::BillingError> {
            try {
                outcome->get();
            } catch (const AppState::BillingError &e) {
                return e;
            }
            return std::nullopt;
        }();
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->kind(), AppState::BillingError::Kind::server);
    }
    EXPECT_EQ(api->billingPortals.count(), 0);
    EXPECT_EQ(AppState::BillingError::notAuthenticated().description(), "sign in first");
}

// An unauthorized billing answer triggers one refresh and one resend with the new access token;
// the return URL is the website's account page.
TEST_F(AppStateCommandsTest, AnUnauthorizedBillingRequestIsSentOnceMoreAfterARefresh)
{
    startSignedIn();
    api->refreshes.answer = [] { return AuthResponse{"ACCESS-1", "REFRESH-1", 3600, std::nullopt}; };
    auto outcome = track(state->fetchBillingPortalURL(false, state->sessionGeneration()));
    // Each settle lets the pending request reach the fake before its answer is scripted.
    settle();
    api->billingPortals.fail(APIError::unauthorized());
    settle();
    api->billingPortals.succeed(BillingPortalResponse{QUrl("https://billing.example/session/1")});
    ASSERT_TRUE(stepUntil([&] { return outcome->done(); }));
    EXPECT_EQ(outcome->get(), QUrl("https://billing.example/session/1"));
    EXPECT_EQ(api->refreshes.count(), 1);
    EXPECT_EQ(api->billingPortals.count(), 2);
    EXPECT_EQ(api->accessTokens.last(), "ACCESS-1");
    // The return page is the account page of the web site.
    EXPECT_EQ(api->lastReturnURL, QUrl("https://quorvane.example/account"));
}

// The link goes to the desktop to open, which would open files and other programs' schemes as well.
TEST_F(AppStateCommandsTest, OnlyAnHttpsBillingLinkIsAccepted)
{
    startSignedIn();
    struct Row
    {
        const char *url;
        bool accepted;
    };
    // The scheme check ignores case, but a link needs https and a host; anything else gives the
    // invalid-link text.
    const Row rows[] = {
        {"https://billing.example/s/1", true},
        {"HTTPS://billing.example/s/2", true},
        {"http://billing.example/s", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https:///no-host", false},
        {"", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.url);
        settings.setValue("appLanguage", "english");
        // Captures the row by reference; each billing() call finishes within its own iteration.
        api->billingPortals.answer = [&row] { return BillingPortalResponse{QUrl(row.url)}; };
        const Outcome<QUrl> outcome = billing();
        if (row.accepted) {
            EXPECT_EQ(outcome.get().host(), "billing.example");
        } else {
            EXPECT_EQ(billingText(outcome), "invalid billing link");
            settings.setValue("appLanguage", "chinese");
            // A second request under Chinese checks that the rejection text is localized.
            EXPECT_EQ(billingText(billing()), "账单链接无效");
        }
    }
}

// A rate limit shows the API error's own message in the chosen language, with no refresh. An
// unauthorized answer whose refresh also fails shows the billing answer's message and signs the
// user out.
TEST_F(AppStateCommandsTest, OtherBillingFailuresCarryTheServiceText)
{
    startSignedIn();
    settings.setValue("appLanguage", "chinese");
    api->billingPortals.answer = []() -> BillingPortalResponse { throw APIError::rateLimited(); };
    EXPECT_EQ(billingText(billing()), APIError::rateLimited().userMessage(AppLanguage::chinese));
    EXPECT_EQ(api->refreshes.count(), 0);
    EXPECT_FALSE(state->clientUpgradeRequired());

    // A failed refresh: the service's answer to the billing request is what the screen shows.
    api->billingPortals.answer = []() -> BillingPortalResponse { throw APIError::unauthorized(); };
    api->refreshes.answer = []() -> AuthResponse { throw APIError::unauthorized(); };
    EXPECT_EQ(billingText(billing()), APIError::unauthorized().userMessage(AppLanguage::chinese));
    EXPECT_FALSE(state->isLoggedIn());
}

// A non-API error, here a keychain one, passes its description through with no refresh and no
// sign-out.
TEST_F(AppStateCommandsTest, ABillingFailureBelowTheServiceCarriesItsDescriptionWithoutARefresh)
{
    startSignedIn();
    api->billingPortals.answer = []() -> BillingPortalResponse { throw KeychainError::unexpectedData(); };
    EXPECT_EQ(billingText(billing()), KeychainError::unexpectedData().description());
    EXPECT_EQ(api->refreshes.count(), 0);
    EXPECT_TRUE(state->isLoggedIn());
}

// QVWebsiteURL sets both the website pages and the service web host used by API errors; a value
// that is not a web origin falls back to the built-in site.
TEST_F(AppStateCommandsTest, TheWebSiteComesFromTheInformationDictionary)
{
    QVariantMap info = InfoDictionary::built();
    info["QVWebsiteURL"] = "https://www.quorvane.test/base";
    InfoDictionary::setOverride(info);
    makeState();
    EXPECT_EQ(state->websitePage("signup"), QUrl("https://www.quorvane.test/base/signup"));
    EXPECT_EQ(state->websiteHost(), "www.quorvane.test");
    EXPECT_EQ(APIError::serviceWebHost(), "www.quorvane.test");

    // Anything but a web origin falls back to the built-in site.
    info["QVWebsiteURL"] = "file:///tmp/site";
    InfoDictionary::setOverride(info);
    EXPECT_EQ(state->websitePage("download"), QUrl("https://quorvane.example/download"));
    // Clearing the override brings back the built-in host for later tests.
    InfoDictionary::setOverride(std::nullopt);
    EXPECT_EQ(APIError::serviceWebHost(), "quorvane.example");
}
