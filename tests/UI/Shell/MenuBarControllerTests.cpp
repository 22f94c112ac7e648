/*
 * Tests the tray item's controller against the fixture's real application state. makeController
 * builds the controller with shell actions that only append to `events`. `titles` flattens the
 * live menu into strings, and `choose` triggers the entry with a given text, then settles. The
 * controller is given `*state`, so each test calls makeState before makeController. The menu is
 * read fresh on every call, so it reflects any rebuild the controller has done since.
 */
#include "App/AppStateHarness.h"
#include "UI/Shell/MenuBarController.h"
#include "UI/Shell/TraySymbol.h"

#include <QMenu>
#include <QPointer>
#include <QStringList>
#include <QSystemTrayIcon>

// The tray item's controller over a real application state: the menu it builds and what its entries do.
// Without a tray host under test, the menu is read directly.
class MenuBarControllerTest : public AppStateFixture
{
protected:
    void makeController(bool showsTrayIcon = false)
    {
        controller = std::make_unique<MenuBarController>(
            *state,
            MenuBarController::ShellActions{
                .openMainWindow = [this] { events << QStringLiteral("open window"); },
                .quit = [this] { events << QStringLiteral("quit"); },
            },
            showsTrayIcon);
        // Lets pending events run so the menu is complete before a test reads it.
        settle();
    }
    void TearDown() override
    {
        // The controller is built on the fixture's state, so it is destroyed before the base
        // teardown runs.
        controller.reset();
        AppStateFixture::TearDown();
    }

    QStringList titles() const
    {
        QStringList out;
        for (const QAction *action : controller->menu()->actions()) {
            // Separators have no text, so they come out as an em dash and expected lists can mark
            // where they fall.
            out << (action->isSeparator() ? QStringLiteral("—") : action->text());
        }
        return out;
    }
    void choose(const QString &title)
    {
        for (QAction *action : controller->menu()->actions()) {
            if (action->text() == title) {
                action->trigger();
                settle();
                return;
            }
        }
        // ADD_FAILURE is non-fatal: the test goes on after a missing entry, with no action
        // triggered.
        ADD_FAILURE() << "no entry " << title.toStdString();
    }

    std::unique_ptr<MenuBarController> controller;
    QStringList events;
};

TEST_F(MenuBarControllerTest, TheMenuFollowsTheSignInAndTheConnectionState)
{
    makeState();
    makeController();
    const QString status =
        QStringLiteral("status: ") + state->connectionState().displayLabel(AppLanguage::english);
    // Signed out there are six entries: no connect toggle and no refresh.
    EXPECT_EQ(titles(), (QStringList{status, "—", "open quorvane", "settings…", "—", "quit"}));
    // The status line only reports the state, so it cannot be triggered.
    EXPECT_FALSE(controller->menu()->actions().first()->isEnabled());

    signIn();
    settle();
    // After sign-in, connect and refresh take positions 2 and 3, between the first separator and
    // the open entry.
    EXPECT_EQ(titles().mid(2, 2), (QStringList{"connect", "refresh dashboard"}));
    setConnectionState(ConnectionState::connected(ConnectionMetadata::make({})));
    settle();
    // Once connected, the toggle's title changes and the status line follows the new state.
    EXPECT_EQ(titles()[2], QStringLiteral("disconnect"));
    EXPECT_EQ(titles()[0],
              QStringLiteral("status: ") + state->connectionState().displayLabel(AppLanguage::english));
}

TEST_F(MenuBarControllerTest, ALanguageChangeBuildsAWholeNewMenuInThatLanguage)
{
    makeState();
    makeController(true);
    // A QPointer clears itself when its object is deleted, so it can show that the old menu was
    // destroyed and not just swapped.
    const QPointer<QMenu> before = controller->menu();
    settings.setValue("appLanguage", "chinese");
    // The new setting is written first; bumping the revision is what makes the controller rebuild.
    state->setLanguageRevision(state->languageRevision() + 1);
    settle();
    // Objects given to deleteLater are only deleted when DeferredDelete events are dispatched,
    // which is done here explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(before, nullptr);
    EXPECT_EQ(titles().last(), QStringLiteral("退出"));
    EXPECT_EQ(titles()[2], QStringLiteral("打开 quorvane"));
    // The item's tool tip, the state's label, changes language with the menu.
    EXPECT_EQ(controller->trayIcon()->toolTip(),
              TraySymbol::toolTip(state->connectionState(), AppLanguage::chinese));
}

TEST_F(MenuBarControllerTest, TheEntriesOpenTheWindowFirstWhereTheyShowSomethingThere)
{
    storeSession();
    makeState();
    makeController();

    choose(QStringLiteral("settings…"));
    EXPECT_EQ(events, QStringList{"open window"});
    EXPECT_EQ(state->activeDashboardModal(), DashboardModal::settings);

    events.clear();
    // The slot records whether "open window" was already logged when refreshing began, which
    // proves the window opens before the refresh.
    bool refreshingWhenOpened = true;
    QObject::connect(state.get(), &AppState::isRefreshingDashboardChanged, state.get(),
                     [&] { refreshingWhenOpened = events.contains(QStringLiteral("open window")); });
    choose(QStringLiteral("refresh dashboard"));
    EXPECT_EQ(events, QStringList{"open window"});
    EXPECT_TRUE(refreshingWhenOpened);

    // Connect leaves the window where it is.
    events.clear();
    choose(QStringLiteral("connect"));
    // The connect finishes asynchronously, so the test steps the fixture until the state is
    // connected.
    ASSERT_TRUE(stepUntil([&] { return state->connectionState().kind() == Kind::connected; }));
    EXPECT_TRUE(events.isEmpty());

    choose(QStringLiteral("quit"));
    EXPECT_EQ(events, QStringList{"quit"});
}
