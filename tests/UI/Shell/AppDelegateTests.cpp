#include "App/AppStateHarness.h"
#include "UI/Fixtures/ShellFakes.h"
#include "UI/Shell/AppDelegate.h"
#include "UI/Shell/MenuBarController.h"

#include <QMenu>
#include <QSystemTrayIcon>
#include <QTest>
#include <QWindow>

#include <csignal>

// The delegate over a plain window: the tray item made once, the window kept when closed or left, and
// quits held while the tunnel is in use.
class AppDelegateTest : public AppStateFixture
{
protected:
    void SetUp() override
    {
        AppStateFixture::SetUp();
        storeSession();
        makeState();
    }
    void TearDown() override
    {
        delegate.reset();
        window.reset();
        AppStateFixture::TearDown();
    }

    void makeDelegate(bool trayAvailable)
    {
        trayHost = std::make_shared<FakeTrayHost>(trayAvailable);
        delegate = std::make_unique<AppDelegate>(AppDelegate::Options{
            .trayHost = trayHost, .terminate = [this] { ++terminations; }, .clock = &clock});
        window = std::make_unique<QWindow>();
        window->resize(420, 560);
        delegate->adoptWindow(*window, *state);
    }

    void showWindow()
    {
        delegate->openMainWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    bool isMinimized() const { return window->windowStates().testFlag(Qt::WindowMinimized); }

    std::shared_ptr<FakeTrayHost> trayHost;
    std::unique_ptr<AppDelegate> delegate;
    std::unique_ptr<QWindow> window;
    int terminations = 0;
};

TEST_F(AppDelegateTest, TheTrayItemIsMadeAtTheFirstAppearanceAndOnlyThen)
{
    makeDelegate(false);
    EXPECT_EQ(delegate->menuBarController(), nullptr);
    showWindow();
    MenuBarController *first = delegate->menuBarController();
    ASSERT_NE(first, nullptr);
    // The menu is there without a tray host; the icon is not.
    EXPECT_NE(first->menu(), nullptr);
    EXPECT_EQ(first->trayIcon(), nullptr);

    window->hide();
    settle();
    showWindow();
    EXPECT_EQ(delegate->menuBarController(), first);
}

TEST_F(AppDelegateTest, AQuitBeforeTheWindowEverAppearedEndsAtOnceWhateverTheState)
{
    makeDelegate(false);
    setConnectionState(ConnectionState::connected(ConnectionMetadata::make({})));
    delegate->requestQuit();
    EXPECT_EQ(terminations, 1);
    EXPECT_FALSE(state->pendingTerminationConfirmation());
}

TEST_F(AppDelegateTest, AQuitHeldWhileTheWindowIsHiddenShowsTheWindowWithTheQuitCard)
{
    makeDelegate(true);
    showWindow();
    setConnectionState(ConnectionState::connected(ConnectionMetadata::make({})));
    delegate->keepRunningInBackground();
    ASSERT_FALSE(window->isVisible());

    delegate->menuBarController()->menu()->actions().last()->trigger();
    EXPECT_EQ(terminations, 0);
    EXPECT_TRUE(state->pendingTerminationConfirmation());
    EXPECT_TRUE(window->isVisible());

    // Kept running: a later quit asks again; a confirmed one ends the process.
    delegate->replyToTermination(false);
    EXPECT_EQ(terminations, 0);
    state->setPendingTerminationConfirmation(false);
    delegate->requestQuit();
    EXPECT_TRUE(state->pendingTerminationConfirmation());
    delegate->finishConfirmedQuit();
    EXPECT_EQ(terminations, 1);
}

TEST_F(AppDelegateTest, StepAsideHidesTheWindowOnlyWhenATrayIconLeadsBack)
{
    for (const bool tray : {true, false}) {
        SCOPED_TRACE(tray);
        makeDelegate(tray);
        showWindow();
        // Closing, from the window manager or otherwise, ends nothing.
        window->close();
        settle();
        EXPECT_EQ(window->isVisible(), !tray);
        EXPECT_EQ(isMinimized(), !tray);
        EXPECT_EQ(terminations, 0);

        delegate->openMainWindow();
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(isMinimized());
        delegate->keepRunningInBackground();
        EXPECT_EQ(window->isVisible(), !tray);
        EXPECT_EQ(isMinimized(), !tray);
    }
}

// A client started with the session may come up before the panel's tray host, and a panel may restart.
TEST_F(AppDelegateTest, TheTrayIconFollowsTrayHostsComingAndGoing)
{
    makeDelegate(false);
    trayHost->setAvailable(true);
    EXPECT_EQ(delegate->menuBarController(), nullptr) << "made at the first appearance all the same";
    trayHost->setAvailable(false);
    showWindow();
    MenuBarController *item = delegate->menuBarController();
    ASSERT_EQ(item->trayIcon(), nullptr);
    window->close();
    settle();
    EXPECT_TRUE(isMinimized());

    delegate->openMainWindow();
    trayHost->setAvailable(true);
    ASSERT_NE(item->trayIcon(), nullptr);
    EXPECT_EQ(item->trayIcon()->contextMenu(), item->menu());
    EXPECT_FALSE(item->trayIcon()->icon().isNull());
    window->close();
    settle();
    EXPECT_FALSE(window->isVisible());

    // The host leaves while the window is hidden behind the icon: the window comes back, minimised.
    trayHost->setAvailable(false);
    EXPECT_EQ(item->trayIcon(), nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(isMinimized());
    EXPECT_EQ(delegate->menuBarController(), item);
}

TEST_F(AppDelegateTest, ControlQInTheWindowGoesThroughTheQuitRule)
{
    makeDelegate(false);
    showWindow();
    setConnectionState(ConnectionState::connecting());
    QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(terminations, 0);
    EXPECT_TRUE(state->pendingTerminationConfirmation());

    delegate->replyToTermination(false);
    setConnectionState(ConnectionState::idle());
    QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(terminations, 1);
}

// SIGTERM while connected with the quit card up: the card goes, the tunnel is taken down on the state's
// clock, and the run ends then, without asking.
TEST_F(AppDelegateTest, ASignalWhileConnectedTakesTheTunnelDownAndEndsWithoutTheCard)
{
    makeDelegate(false);
    showWindow();
    ASSERT_TRUE(delegate->quitCoordinator().watchTerminationSignals());
    setConnectionState(ConnectionState::connected(ConnectionMetadata::make({})));
    delegate->requestQuit();
    ASSERT_TRUE(state->pendingTerminationConfirmation());

    std::raise(SIGTERM);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state->pendingTerminationConfirmation(); }, 5000));
    settle();
    EXPECT_EQ(state->connectionState().kind(), Kind::disconnecting);
    EXPECT_EQ(terminations, 0);
    ASSERT_TRUE(stepUntil([&] { return terminations == 1; }, QuitCoordinator::signalDisconnectLimit));
    EXPECT_EQ(state->connectionState().kind(), Kind::disconnected);
    EXPECT_FALSE(state->pendingTerminationConfirmation());
}
