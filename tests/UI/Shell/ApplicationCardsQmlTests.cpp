/*
 * Drives the root view's onboarding, approval, quit, upgrade and storage cards by clicking their
 * QML buttons, then checks the application state and the shell fake. The fixture's helpers make a
 * signed-in state, load RootView and run a connection to completion on the stepped clock. Table
 * tests rebuild the state for each row and tear down in order: the view goes first, then any
 * connect attempt is cancelled and the clock stepped past it, then the state is dropped.
 */
#include "Platform/PlatformNames.h"
#include "UI/Fixtures/ShellQmlFixture.h"

// The buttons of the cards the root view lays over the window, clicked as a person would.
class QmlApplicationCards : public ShellQmlFixture
{
protected:
    // The session is stored first, so it is already there when the state is made.
    void startSignedIn()
    {
        storeSession();
        makeState();
    }

    void showRootView() { loadScreen("RootView"); }

    void connectNow()
    {
        // The run is tracked and the clock stepped until it is done; an assert failing here ends
        // only this helper, not the calling test.
        auto run = track(state->connect());
        ASSERT_TRUE(stepUntil([&] { return run->done(); }));
        ASSERT_EQ(state->connectionState().kind(), Kind::connected);
    }
};

TEST_F(QmlApplicationCards, EachOnboardingButtonMarksSetupDoneBeforeWhatItDoes)
{
    struct Row
    {
        const char *button;
        bool connects;
        std::optional<DashboardModal> modal;
    };
    const Row rows[] = {
        {"startSetupButton", true, std::nullopt},
        {"chooseServerButton", false, DashboardModal::servers},
        {"skipSetupButton", false, std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.button);
        // Removing the flag each round brings the onboarding card back for the fresh state.
        settings.remove("hasOnboarded");
        startSignedIn();
        showRootView();
        ASSERT_TRUE(shows("onboardingCard"));
        bool onboardedBeforeConnect = false;
        // Notes whether setup was already marked done at any connection change; rows that never
        // connect see no change and leave it false.
        QObject::connect(state.get(), &AppState::connectionStateChanged, state.get(),
                         [&] { onboardedBeforeConnect = onboardedBeforeConnect || state->hasOnboarded(); });

        click(row.button);
        EXPECT_TRUE(state->hasOnboarded());
        EXPECT_FALSE(shows("onboardingCard"));
        EXPECT_EQ(state->activeDashboardModal(), row.modal);
        // Ten stepped seconds let the start-setup connect finish; the other rows must still be
        // unconnected.
        step(10s);
        EXPECT_EQ(state->connectionState().kind() == Kind::connected, row.connects);
        EXPECT_EQ(onboardedBeforeConnect, row.connects);

        // The view goes before the state it binds to, and the cancelled connect is stepped out
        // before the state is dropped.
        harness.reset();
        state->connection().cancelConnect();
        step(15s);
        state.reset();
    }
}

TEST_F(QmlApplicationCards, TheFirstRunCardExplainsThisPlatformsOneApproval)
{
    startSignedIn();
    showRootView();
    ASSERT_TRUE(shows("onboardingCard"));
    EXPECT_EQ(harness->property("onboardingCard", "title").toString(), QStringLiteral("set up Linux once"));

    // A language change at run time retitles the loaded card without reloading the view.
    state->setAppLanguageRaw(QStringLiteral("chinese"));
    settle();
    EXPECT_EQ(harness->property("onboardingCard", "title").toString(), QStringLiteral("设置一次 Linux"));
    EXPECT_EQ(text("startSetupButton"), QStringLiteral("开始设置"));
}

TEST_F(QmlApplicationCards, TheApprovalCardOffersNoSettingsButtonWhereNoSettingsPageHoldsTheApproval)
{
    makeState();
    showRootView();
    // The approval-required failure is what brings up the approval card.
    setConnectionState(ConnectionState::failed(ConnectionError::systemExtensionApprovalRequired()));
    settle();
    ASSERT_TRUE(shows("approvalCard"));
    EXPECT_EQ(harness->property("approvalCard", "title").toString(), PlatformNames::tunnelApprovalTitle());
    EXPECT_FALSE(shows("openSystemSettingsButton"));
    // The retry spans the card, as "not now" does.
    EXPECT_EQ(harness->item("retryApprovalButton")->width(), harness->item("notNowButton")->width());
    EXPECT_EQ(text("retryApprovalButton"), QStringLiteral("retry"));
}

TEST_F(QmlApplicationCards, TheQuitCardAnswersTheHeldQuit)
{
    struct Row
    {
        const char *button;
        bool quits;
        QList<bool> replies;
        int backgroundRequests;
    };
    // replies are the answers the shell receives for the held quit; keeping the window in the
    // background also counts one background request.
    const Row rows[] = {
        // The state's quit action answers the held quit once the tunnel is down.
        {"disconnectAndQuitButton", true, {}, 0},
        {"keepRunningButton", false, {false}, 1},
        {"cancelQuitButton", false, {false}, 0},
        {"modalCardClose", false, {false}, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.button);
        // The shell fake and the quit counters outlive a row, so each round clears them.
        shell = {};
        quitCount = 0;
        kindAtQuit.reset();
        startSignedIn();
        // Marked onboarded so the onboarding card stays away.
        settings.setValue("hasOnboarded", true);
        showRootView();
        connectNow();
        // Set directly, as if a quit had been held while connected.
        state->setPendingTerminationConfirmation(true);
        settle();
        ASSERT_TRUE(shows("quitCard"));

        click(row.button);
        EXPECT_FALSE(state->pendingTerminationConfirmation());
        EXPECT_FALSE(shows("quitCard"));
        step(10s);
        EXPECT_EQ(quitCount, row.quits ? 1 : 0);
        if (row.quits) {
            // The quit must come only after the tunnel is fully down.
            EXPECT_EQ(kindAtQuit, Kind::disconnected);
        } else {
            EXPECT_EQ(state->connectionState().kind(), Kind::connected);
        }
        EXPECT_EQ(shell.replies, row.replies);
        EXPECT_EQ(shell.backgroundRequests, row.backgroundRequests);
        // No button here goes through the shell's own quit request.
        EXPECT_EQ(shell.quitRequests, 0);

        harness.reset();
        state->connection().cancelConnect();
        step(15s);
        state.reset();
    }
}

TEST_F(QmlApplicationCards, TheUpgradeCardOpensTheDownloadPageOrQuitsAndStays)
{
    makeState();
    showRootView();
    state->setClientUpgradeRequired(true);
    settle();
    ASSERT_TRUE(shows("upgradeCard"));
    // No close button: the upgrade card cannot be dismissed.
    EXPECT_FALSE(shows("modalCardClose"));

    click("downloadLatestButton");
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://quorvane.example/download"))});
    click("upgradeQuitButton");
    EXPECT_EQ(shell.quitRequests, 1);
    // Asking to quit leaves the card up, since the fake shell ends nothing.
    EXPECT_TRUE(shows("upgradeCard"));
}

TEST_F(QmlApplicationCards, TheUpgradeAndStorageCardsFollowTheInterfaceLanguage)
{
    makeState();
    settings.setValue("appLanguage", "chinese");
    showRootView();
    state->setClientUpgradeRequired(true);
    // A storage error on the session brings up the storage card beside the upgrade card.
    state->env().session()->setStorageErrorMessage(QStringLiteral("unreadable"));
    settle();
    EXPECT_EQ(harness->property("upgradeCard", "title").toString(), QStringLiteral("需要更新"));
    EXPECT_EQ(harness->property("storageCard", "title").toString(), QStringLiteral("登录存储问题"));
    EXPECT_EQ(text("downloadLatestButton"), QStringLiteral("下载最新版"));
    EXPECT_EQ(text("storageOkayButton"), QStringLiteral("好的"));
    // The message names the web site to download from, in either language.
    EXPECT_EQ(
        text("upgradeMessage"),
        QStringLiteral("当前版本的 quorvane 已不再受服务器支持。请从 quorvane.example 下载最新版后继续。"));

    // Switched back at run time, both cards and their buttons follow.
    state->setAppLanguageRaw(QStringLiteral("english"));
    settle();
    EXPECT_EQ(harness->property("upgradeCard", "title").toString(), QStringLiteral("update required"));
    EXPECT_EQ(text("storageOkayButton"), QStringLiteral("okay"));
    EXPECT_EQ(text("upgradeMessage"), QStringLiteral("this version of quorvane is no longer supported by the "
                                                     "server. download the latest from quorvane.example to "
                                                     "keep going."));
}
