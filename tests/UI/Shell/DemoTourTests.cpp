#include "App/AppEnvironment.h"
#include "App/AppState.h"
#include "App/DemoFolder.h"
#include "Platform/SettingsStore.h"
#include "UI/Shell/AppDelegate.h"
#include "UI/Shell/InterfaceEngine.h"
#include "UI/Shell/MenuBarController.h"

#include "support/AppStateFakes.h"
#include "support/FakeLoginItemService.h"
#include "support/FakeTunnelSystem.h"
#include "support/FixedLanguages.h"
#include "support/QmlHarness.h"

#include <QAction>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// The whole window as the demo program shows it: the main window through the application delegate, over
// the simulated service and connection on real time, with every file in a private folder, driven by clicks.
class QmlDemoTour : public ::testing::Test
{
protected:
    // Long enough for several of the simulated service's answers in a row on a loaded machine.
    static constexpr int answerWait = 20000;

    void SetUp() override
    {
        systemLanguages.languages = {QStringLiteral("en-US")};
        folder = DemoFolder::make();
        ASSERT_TRUE(folder);
        // The process's own store was made before the folder existed; this one lives in it.
        settings = std::make_unique<QSettingsStore>(folder->path() + QStringLiteral("/config/settings.ini"));

        AppState::Services services = AppStateFakes::services(Clock::system(), *settings, tunnels,
                                                              std::make_shared<FakeLoginItemService>());
        services.openURL = [](const QUrl &) { return true; };
        services.quit = [] {};
        state = std::make_unique<AppState>(AppEnvironment::demo(&network), std::move(services));
        InterfaceEngine::setAppState(state.get());

        delegate = std::make_unique<AppDelegate>(AppDelegate::Options{.terminate = [] {}});
        harness = std::make_unique<QmlHarness>();
        ASSERT_TRUE(harness->loadWindow(InterfaceEngine::screenUrl(QStringLiteral("MainWindow.qml"))))
            << harness->errors().toStdString();
        // Tall enough that the whole dashboard column is on screen.
        harness->window()->resize(900, 1000);
        delegate->adoptWindow(*harness->window(), *state);
        delegate->openMainWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(harness->window()));
    }

    void TearDown() override
    {
        if (state) {
            state->connection().cancelConnect();
            EXPECT_TRUE(waitFor(
                [&] { return state->connectionState().kind() != ConnectionState::Kind::connecting; }));
        }
        harness.reset();
        delegate.reset();
        InterfaceEngine::setAppState(nullptr);
        state.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    bool shows(const QString &objectName) const { return harness->visibleCount(objectName) > 0; }
    QString text(const QString &objectName) const { return harness->property(objectName, "text").toString(); }
    bool waitFor(const std::function<bool()> &condition) { return QTest::qWaitFor(condition, answerWait); }

    // Clicks the first visible item of that name, where hidden tabs hold others of the same name.
    void clickShown(const QString &objectName)
    {
        harness->waitForLayout();
        for (QQuickItem *item : harness->items(objectName)) {
            if (item->isVisible()) {
                harness->clickAt(item->mapToScene(QPointF(item->width() / 2, item->height() / 2)));
                return;
            }
        }
        ADD_FAILURE() << "nothing visible named " << objectName.toStdString();
    }

    // Opens the rail and clicks one of its rows.
    void clickSidebarRow(int index)
    {
        harness->hover(QStringLiteral("dashboardSidebar"));
        harness->click(QStringLiteral("sidebarRow") + QString::number(index));
    }

    // Signs in with the address typed into the form, and leaves the first-run card.
    void signIn()
    {
        ASSERT_TRUE(shows("loginView"));
        harness->click(QStringLiteral("emailField"));
        harness->type(QStringLiteral("ada@example.com"));
        harness->click(QStringLiteral("passwordField"));
        harness->type(QStringLiteral("secret"));
        harness->click(QStringLiteral("signInButton"));
        ASSERT_TRUE(waitFor([&] { return shows("dashboardView"); }));
        EXPECT_EQ(state->userEmail(), QStringLiteral("ada@example.com"));
        ASSERT_TRUE(waitFor([&] { return shows("onboardingCard"); }));
        harness->click(QStringLiteral("skipSetupButton"));
        ASSERT_FALSE(shows("onboardingCard"));
        // The dashboard's first load: the servers and the subscription.
        ASSERT_TRUE(waitFor([&] { return !state->servers().isEmpty() && !state->isRefreshingDashboard(); }));
    }

    QStringList trayTitles() const
    {
        QStringList titles;
        for (const QAction *action : delegate->menuBarController()->menu()->actions()) {
            if (!action->isSeparator()) {
                titles << action->text();
            }
        }
        return titles;
    }

    // The tray menu's last entry; it holds the quit while the tunnel is up.
    void chooseTrayQuit() { delegate->menuBarController()->menu()->actions().last()->trigger(); }

    // Whether the tray menu comes to show these entries after its status line; it is rebuilt on a later
    // pass of the event loop.
    bool waitForTrayEntries(const QStringList &entries)
    {
        if (waitFor([&] { return trayTitles().mid(1) == entries; })) {
            return true;
        }
        ADD_FAILURE() << "the tray menu shows " << trayTitles().join(QStringLiteral(" | ")).toStdString();
        return false;
    }

    // The rail's titles; its divider has no row.
    QStringList sidebarTitles() const
    {
        QStringList titles;
        for (int index = 0; index < 8; ++index) {
            if (QQuickItem *row = harness->item(QStringLiteral("sidebarRow") + QString::number(index))) {
                titles << row->property("item").toMap().value(QStringLiteral("title")).toString();
            }
        }
        return titles;
    }

    FixedLanguages systemLanguages;
    std::unique_ptr<DemoFolder> folder;
    std::unique_ptr<SettingsStore> settings;
    FakeTunnelSystem tunnels;
    QNetworkAccessManager network;
    std::unique_ptr<AppState> state;
    std::unique_ptr<AppDelegate> delegate;
    std::unique_ptr<QmlHarness> harness;
};

TEST_F(QmlDemoTour, SignInConnectAndSignOutThroughTheScreens)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    const QString idleTitle = text("statusTitle");
    EXPECT_EQ(idleTitle, ConnectionState::idle().displayLabel(AppLanguage::english));

    harness->click(QStringLiteral("connectionButton"));
    ASSERT_TRUE(waitFor([&] { return state->connectionState().kind() == ConnectionState::Kind::connected; }));
    EXPECT_EQ(text("statusTitle"), state->connectionState().displayLabel(AppLanguage::english));
    EXPECT_NE(text("statusTitle"), idleTitle);
    // The tray menu follows on a later pass of the event loop.
    EXPECT_TRUE(waitFor([&] { return trayTitles().value(1) == QStringLiteral("disconnect"); }));

    // The rail's last row, past its divider.
    clickSidebarRow(7);
    ASSERT_TRUE(shows("signOutCard"));
    harness->click(QStringLiteral("signOutConfirm"));
    ASSERT_TRUE(waitFor([&] { return shows("loginView"); }));
    EXPECT_FALSE(state->isLoggedIn());
    EXPECT_FALSE(shows("dashboardView"));
    // The tunnel went down before the session ended.
    EXPECT_NE(state->connectionState().kind(), ConnectionState::Kind::connected);
}

TEST_F(QmlDemoTour, PickingAServerInTheSelectorMovesItsRadioAndTheDashboardRow)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    EXPECT_TRUE(text("serverRowLabel").contains(QStringLiteral("singapore")));

    clickSidebarRow(1);
    ASSERT_TRUE(shows("serversPopup"));
    ASSERT_TRUE(waitFor([&] { return shows("serverRow-node-tk-1"); }));
    EXPECT_TRUE(harness->property(QStringLiteral("serverRadio-auto"), "selected").toBool());

    harness->click(QStringLiteral("serverRow-node-tk-1"));
    EXPECT_EQ(state->preferredServerID(), QStringLiteral("node-tk-1"));
    EXPECT_TRUE(harness->property(QStringLiteral("serverRadio-node-tk-1"), "selected").toBool());
    EXPECT_FALSE(harness->property(QStringLiteral("serverRadio-auto"), "selected").toBool());
    EXPECT_TRUE(text("serverRowLabel").contains(QStringLiteral("tokyo backup")));

    harness->click(QStringLiteral("serverSelectorDone"));
    EXPECT_EQ(state->activeDashboardModal(), std::nullopt);
    EXPECT_FALSE(shows("serversPopup"));
    EXPECT_EQ(state->connectionState().kind(), ConnectionState::Kind::idle);
}

TEST_F(QmlDemoTour, ChineseInTheSettingsReachesTheDashboardTheSettingsAndTheTrayMenu)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_TRUE(sidebarTitles().contains(QStringLiteral("servers")));
    const QStringList english{"connect", "refresh dashboard", "open quorvane", "settings…", "quit"};
    EXPECT_TRUE(waitForTrayEntries(english));

    clickSidebarRow(2);
    ASSERT_TRUE(shows("settingsCard"));
    // The language group: system, English, Chinese.
    clickShown(QStringLiteral("radioRow2"));
    EXPECT_EQ(state->property("language").toString(), QStringLiteral("chinese"));
    const QStringList settingsTexts = shownTexts(harness->item(QStringLiteral("settingsView")));
    for (const char *shown : {"通用", "语言", "登录时启动"}) {
        EXPECT_TRUE(settingsTexts.contains(QString::fromUtf8(shown))) << shown;
    }
    EXPECT_FALSE(settingsTexts.contains(QStringLiteral("launch at login")));
    EXPECT_TRUE(sidebarTitles().contains(QString::fromUtf8("服务器")));
    EXPECT_EQ(harness->property(QStringLiteral("serverRow"), "caption").toString(),
              QString::fromUtf8("服务器"));
    EXPECT_TRUE(waitForTrayEntries({QString::fromUtf8("连接"), QString::fromUtf8("刷新主页"),
                                    QString::fromUtf8("打开 quorvane"), QString::fromUtf8("设置…"),
                                    QString::fromUtf8("退出")}));

    clickShown(QStringLiteral("radioRow1"));
    EXPECT_EQ(state->property("language").toString(), QStringLiteral("english"));
    EXPECT_TRUE(shownTexts(harness->item(QStringLiteral("settingsView")))
                    .contains(QStringLiteral("launch at login")));
    clickShown(QStringLiteral("modalCardClose"));
    EXPECT_FALSE(shows("settingsCard"));
    EXPECT_TRUE(sidebarTitles().contains(QStringLiteral("servers")));
    EXPECT_EQ(harness->property(QStringLiteral("serverRow"), "caption").toString(), QStringLiteral("server"));
    EXPECT_TRUE(waitForTrayEntries(english));
}

TEST_F(QmlDemoTour, AQuitWhileConnectedAsksAndItsCardAnswersThroughTheDelegate)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    harness->click(QStringLiteral("connectionButton"));
    ASSERT_TRUE(waitFor([&] { return state->connectionState().kind() == ConnectionState::Kind::connected; }));

    chooseTrayQuit();
    ASSERT_TRUE(waitFor([&] { return shows("quitCard"); }));
    harness->click(QStringLiteral("keepRunningButton"));
    EXPECT_FALSE(shows("quitCard"));
    // Without a tray host the window is minimised rather than hidden.
    EXPECT_TRUE(harness->window()->windowStates().testFlag(Qt::WindowMinimized));
    EXPECT_EQ(state->connectionState().kind(), ConnectionState::Kind::connected);

    // The held quit was answered, so the next one asks again.
    delegate->openMainWindow();
    chooseTrayQuit();
    ASSERT_TRUE(waitFor([&] { return shows("quitCard"); }));
    harness->click(QStringLiteral("cancelQuitButton"));
    EXPECT_FALSE(shows("quitCard"));
    EXPECT_FALSE(harness->window()->windowStates().testFlag(Qt::WindowMinimized));
}
