/*
 * Tests the root view's QML over a real application state through ShellQmlFixture. It covers which
 * screen shows for the sign-in state, which pop-up cards show, how they stack and what closes
 * them, and the work done when the window is shown. Tests that check an item is gone first
 * dispatch DeferredDelete events, then read a QPointer, which clears when its object is deleted.
 * LoadedFiles records the QML file names the engine loads, so a test can check which screens load
 * late. One test drives RootViewController directly, with no QML loaded.
 */
#include "UI/Fixtures/ShellQmlFixture.h"
#include "UI/Shell/RootViewController.h"
#include "UI/Style/Motion.h"

#include "UI/Fixtures/ViewFakes.h"

#include <QFile>
#include <QPointer>
#include <QQmlAbstractUrlInterceptor>
#include <QQuickWindow>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

// The window's content over a real application state: which screen and which pop-ups show, how they
// close, and the work done when the window appears.
class QmlRootView : public ShellQmlFixture
{
protected:
    void loadRootView() { loadScreen("RootView"); }

    // A click on the scrim, away from any card: it reaches the top-most pop-up.
    void clickScrim()
    {
        // The point (4, 4) is near the top-left corner, outside any centred card.
        harness->clickAt(QPointF(4, 4));
        settle();
    }

    void signOut()
    {
        state->startLogout();
        // An ASSERT in a void helper only returns from the helper; the calling test carries on
        // after a failure.
        ASSERT_TRUE(stepUntil([&] { return !state->isLoggedIn(); }));
    }

    static ConnectionState approvalFailure()
    {
        // This is the one failure kind that, in the tests below, raises the approval card.
        return ConnectionState::failed(ConnectionError::systemExtensionApprovalRequired());
    }
};

TEST_F(QmlRootView, SigningInSwapsTheSignInScreenForAFreshDashboard)
{
    makeState();
    loadRootView();
    EXPECT_TRUE(shows("loginView"));
    EXPECT_EQ(harness->item("dashboardView"), nullptr);

    signIn();
    settle();
    // Held as a QPointer, so after sign-out the test can see that this dashboard was destroyed and
    // the next sign-in builds a new one.
    const QPointer<QQuickItem> firstDashboard = harness->item("dashboardView");
    ASSERT_NE(firstDashboard, nullptr);
    EXPECT_TRUE(firstDashboard->isVisible());
    EXPECT_EQ(harness->item("loginView"), nullptr);

    signOut();
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shows("loginView"));
    EXPECT_EQ(firstDashboard, nullptr);
    signIn();
    settle();
    EXPECT_TRUE(shows("dashboardView"));
}

// The QML files an engine loads, by name.
class LoadedFiles : public QQmlAbstractUrlInterceptor
{
public:
    QUrl intercept(const QUrl &url, DataType type) override
    {
        // The interceptor sees every URL the engine resolves, but only QML files are recorded.
        if (type == QmlFile) {
            names.insert(url.fileName());
        }
        // The URL is returned unchanged, so loading itself is not altered.
        return url;
    }
    // Only file names are kept, so two files with the same name in different folders count once.
    QSet<QString> names;
};

// Members go after TearDown, so the files outlive the engine that reports to them.
class QmlRootViewLoading : public QmlRootView
{
protected:
    LoadedFiles files;
};

TEST_F(QmlRootViewLoading, OtherScreensAndPopUpsLoadOnFirstUseNotWithTheSignInScreen)
{
    makeState();
    // The recorder is passed in as the engine's URL interceptor, with the window size given
    // explicitly.
    loadScreen("RootView", QSize(900, 760), &files);
    ASSERT_TRUE(shows("loginView"));
    EXPECT_TRUE(files.names.contains(QStringLiteral("LoginView.qml")));
    for (const char *later : {"DashboardView.qml", "SettingsView.qml", "BugReportSheet.qml"}) {
        EXPECT_FALSE(files.names.contains(QLatin1String(later))) << later;
    }

    signIn();
    settle();
    EXPECT_TRUE(files.names.contains(QStringLiteral("DashboardView.qml")));
    // Signing in loads the dashboard, but the bug report sheet stays unloaded until it is first
    // used.
    EXPECT_FALSE(files.names.contains(QStringLiteral("BugReportSheet.qml")));
}

TEST_F(QmlRootView, OnboardingShowsAfterTheFirstSignInUntilOneOfItsButtonsIsUsed)
{
    makeState();
    loadRootView();
    EXPECT_FALSE(shows("onboardingCard"));

    signIn();
    settle();
    ASSERT_TRUE(shows("onboardingCard"));
    // A scrim click does not close onboarding; only its buttons do.
    clickScrim();
    EXPECT_TRUE(shows("onboardingCard"));

    click("skipSetupButton");
    EXPECT_FALSE(shows("onboardingCard"));
    // The flag is kept in the state, which is why a later sign-in does not show the card again.
    EXPECT_TRUE(state->hasOnboarded());

    // Signing out does not bring it back.
    signOut();
    signIn();
    settle();
    EXPECT_FALSE(shows("onboardingCard"));
}

TEST_F(QmlRootView, OnlyAFailureForApprovalRaisesTheApprovalCardAndOnlyItsButtonsLowerIt)
{
    makeState();
    // Marks onboarding done, so the onboarding card does not appear alongside the card under test.
    settings.setValue("hasOnboarded", true);
    loadRootView();

    // A failure of another kind leaves the approval card down.
    setConnectionState(ConnectionState::failed(ConnectionError::serverUnreachable()));
    settle();
    EXPECT_FALSE(shows("approvalCard"));

    setConnectionState(approvalFailure());
    settle();
    ASSERT_TRUE(shows("approvalCard"));
    // Later states and scrim clicks leave it up.
    setConnectionState(ConnectionState::idle());
    settle();
    clickScrim();
    EXPECT_TRUE(shows("approvalCard"));

    click("notNowButton");
    EXPECT_FALSE(shows("approvalCard"));

    setConnectionState(approvalFailure());
    settle();
    ASSERT_TRUE(shows("approvalCard"));
    click("modalCardClose");
    EXPECT_FALSE(shows("approvalCard"));
}

TEST_F(QmlRootView, RetryClosesTheApprovalCardBeforeConnectingAndASecondRefusalBringsItBack)
{
    storeSession();
    makeState(false);
    settings.setValue("hasOnboarded", true);
    // Every activation now asks for approval, so each connect ends in the approval failure.
    tunnels.setActivationAnswer(FakeTunnelSystem::ActivationAnswer::needsUserApproval());
    loadRootView();
    state->startConnect();
    ASSERT_TRUE(stepUntil([&] { return shows("approvalCard"); }));

    bool closedBeforeTheConnect = false;
    // On each state change that is not a failure, until the flag is set, the slot records whether
    // no approval card is visible at that moment.
    QObject::connect(state.get(), &AppState::connectionStateChanged, state.get(), [&] {
        if (state->connectionState().kind() != Kind::failed && !closedBeforeTheConnect) {
            closedBeforeTheConnect = harness->visibleCount("approvalCard") == 0;
        }
    });
    click("retryApprovalButton");
    // The retried connect is refused again, so the card returns.
    ASSERT_TRUE(stepUntil([&] { return shows("approvalCard"); }));
    EXPECT_TRUE(closedBeforeTheConnect);
    EXPECT_EQ(state->connectionState(), approvalFailure());
}

TEST_F(QmlRootView, TheSettingsCardShowsOverEitherScreenAndClosesOnlyWhileItIsTheOpenPopUp)
{
    makeState();
    loadRootView();
    // Settings is opened while signed out, so the card lies over the sign-in screen.
    state->setActiveDashboardModal(DashboardModal::settings);
    settle();
    ASSERT_TRUE(shows("settingsCard"));
    EXPECT_TRUE(shows("loginView"));
    clickScrim();
    EXPECT_EQ(state->activeDashboardModal(), std::nullopt);
    EXPECT_FALSE(shows("settingsCard"));

    state->setActiveDashboardModal(DashboardModal::settings);
    settle();
    click("modalCardClose");
    EXPECT_EQ(state->activeDashboardModal(), std::nullopt);

    // The settings screen's own close request.
    state->setActiveDashboardModal(DashboardModal::settings);
    settle();
    QQuickItem *settingsView = harness->item("settingsView");
    ASSERT_NE(settingsView, nullptr);
    // Invokes the view's closeRequested signal directly, as if the settings screen had emitted it.
    QMetaObject::invokeMethod(settingsView, "closeRequested");
    EXPECT_EQ(state->activeDashboardModal(), std::nullopt);
}

TEST_F(QmlRootView, ALateCloseOfTheSettingsCardLeavesAPopUpOpenedInTheMeantime)
{
    makeState();
    // Built straight on the state with no view, so closeSettings is tested on its own.
    RootViewController controller(state.get());
    state->setActiveDashboardModal(DashboardModal::servers);
    // The servers pop-up is active, so closeSettings leaves it in place; the next step shows that
    // it does clear settings.
    controller.closeSettings();
    EXPECT_EQ(state->activeDashboardModal(), DashboardModal::servers);
    state->setActiveDashboardModal(DashboardModal::settings);
    controller.closeSettings();
    EXPECT_EQ(state->activeDashboardModal(), std::nullopt);
}

TEST_F(QmlRootView, DismissingTheStorageWarningClearsTheSessionFirstSoTheMirrorCannotBringItBack)
{
    makeState();
    loadRootView();
    state->env().session()->setStorageErrorMessage(QStringLiteral("decrypt failed: tag mismatch"));
    settle();
    ASSERT_TRUE(shows("storageCard"));
    EXPECT_EQ(text("storageMessage"), QStringLiteral("decrypt failed: tag mismatch"));

    // Starts with a non-empty value, so nullopt can only come from the slot reading a session that
    // was already cleared when the state's signal fired.
    std::optional<QString> sessionMessageWhenCleared = QStringLiteral("unset");
    QObject::connect(state.get(), &AppState::sessionStorageErrorMessageChanged, state.get(),
                     [&] { sessionMessageWhenCleared = state->env().session()->storageErrorMessage(); });
    click("storageOkayButton");
    EXPECT_EQ(sessionMessageWhenCleared, std::nullopt);
    EXPECT_EQ(state->sessionStorageErrorMessage(), std::nullopt);
    EXPECT_FALSE(shows("storageCard"));

    // A scrim click dismisses it the same way.
    state->env().session()->setStorageErrorMessage(QStringLiteral("again"));
    settle();
    ASSERT_TRUE(shows("storageCard"));
    clickScrim();
    // The scrim click clears the message in the session itself, not only in the state's mirror of
    // it.
    EXPECT_EQ(state->env().session()->storageErrorMessage(), std::nullopt);
    EXPECT_FALSE(shows("storageCard"));
}

TEST_F(QmlRootView, LaterPopUpsLieAboveEarlierOnesAndOnlySettingsAndStorageCloseOnTheScrim)
{
    storeSession();
    makeState();
    loadRootView();
    // A stored session signs in with onboarding pending; the quit and upgrade cards are raised as
    // well, so three cards are up at once.
    state->setPendingTerminationConfirmation(true);
    state->setClientUpgradeRequired(true);
    settle();
    ASSERT_TRUE(shows("onboardingCard"));
    ASSERT_TRUE(shows("quitCard"));
    ASSERT_TRUE(shows("upgradeCard"));
    clickScrim();
    // None of these three cards closes on a scrim click.
    EXPECT_TRUE(shows("onboardingCard") && shows("quitCard") && shows("upgradeCard"));

    // The top-most card takes a click at its centre.
    const QPointF centre(harness->window()->width() / 2.0, harness->window()->height() / 2.0);
    const auto topCard = [&] {
        // childAt returns the top-most child under the point, and its objectName names the modal
        // that lies on top.
        QQuickItem *item = harness->root()->childAt(centre.x(), centre.y());
        return item ? item->objectName() : QString();
    };
    EXPECT_EQ(topCard(), QStringLiteral("upgradeModal"));
    state->env().session()->setStorageErrorMessage(QStringLiteral("unreadable"));
    settle();
    // The storage card, raised last, now lies above the upgrade card.
    EXPECT_EQ(topCard(), QStringLiteral("storageModal"));
}

TEST_F(QmlRootView, StartUpSyncsTheLoginItemThenConnectsOnlyOncePerLaunch)
{
    storeSession();
    makeState();
    settings.setValue("hasOnboarded", true);
    settings.setValue("launchAtLogin", true);
    settings.setValue("autoConnectOnLaunch", true);
    // The value -1 means no state change has been seen yet; the first change captures how many
    // registrations came before it.
    int registrationsAtConnect = -1;
    QObject::connect(state.get(), &AppState::connectionStateChanged, state.get(), [&] {
        if (registrationsAtConnect < 0) {
            registrationsAtConnect = loginItems->registerCount;
        }
    });
    loadRootView();
    ASSERT_TRUE(stepUntil([&] { return state->connectionState().kind() == Kind::connected; }));
    // Exactly one registration had happened before the connect began, so the sync runs first.
    EXPECT_EQ(registrationsAtConnect, 1);
    EXPECT_EQ(loggedMatching("auto-connect on launch").size(), 1u);

    // Shown again later: the login item is brought in line again, the connect at launch is not repeated.
    auto disconnect = track(state->toggleConnection());
    ASSERT_TRUE(stepUntil([&] { return disconnect->done(); }));
    // Reporting the login item as unregistered forces the next sync to register it again.
    loginItems->currentStatus = LoginItemService::Status::notRegistered;
    harness->window()->hide();
    settle();
    harness->window()->show();
    // Steps five seconds so that any second auto-connect would have had time to start.
    step(5s);
    EXPECT_EQ(loginItems->registerCount, 2);
    EXPECT_EQ(loggedMatching("auto-connect on launch").size(), 1u);
    EXPECT_NE(state->connectionState().kind(), Kind::connected);
}

TEST_F(QmlRootView, TurningLaunchAtLoginOnOrOffSyncsTheLoginItemAtOnce)
{
    makeState();
    loadRootView();
    settle();
    // Loading the view may already sync the login item, so the count is measured from here.
    const int before = loginItems->registerCount;
    state->setLaunchAtLogin(true);
    // Checked without a settle: the registration happens inside the setter.
    EXPECT_EQ(loginItems->registerCount, before + 1);
    state->setLaunchAtLogin(false);
    EXPECT_EQ(loginItems->unregisterCount, 1);
}

TEST_F(QmlRootView, ReportingABugFromSettingsShowsTheSheetAboveTheSettingsCard)
{
    makeState();
    loadRootView();
    state->setActiveDashboardModal(DashboardModal::settings);
    settle();
    ASSERT_TRUE(shows("reportBugRow"));
    EXPECT_FALSE(shows("bugReportCard"));

    // The row lies below the card's fold; its own signal stands for the click.
    const auto reportBug = [&] {
        QMetaObject::invokeMethod(harness->item("reportBugRow"), "clicked");
        settle();
    };
    reportBug();
    ASSERT_TRUE(shows("bugReportCard"));
    EXPECT_TRUE(shows("settingsView"));
    // A higher z than the settings modal puts the sheet above the card.
    EXPECT_GT(harness->item("bugReportSheet")->z(), harness->item("settingsModal")->z());

    click("bugReportClose");
    EXPECT_FALSE(shows("bugReportCard"));
    EXPECT_TRUE(shows("settingsView"));
    // The row asks again after the sheet was closed.
    reportBug();
    EXPECT_TRUE(shows("bugReportCard"));
}

// The sheet opened and closed from the keyboard hands the focus back to its row in the settings card, with
// the closing animation too, and Tab goes on round the settings card.
TEST_F(QmlRootView, TheBugReportSheetClosedFromTheKeyboardGivesTheFocusBackToItsRow)
{
    makeState();
    loadRootView();
    harness->window()->requestActivate();
    // Keyboard focus and key presses only reach an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(harness->window()));
    state->setActiveDashboardModal(DashboardModal::settings);
    settle();
    QQuickItem *row = harness->item("reportBugRow");
    for (const bool animated : {false, true}) {
        SCOPED_TRACE(animated);
        // The first pass runs with instant motion and the second with animation, so focus must
        // come back in both cases.
        Motion::shared()->setInstant(!animated);
        row->forceActiveFocus(Qt::TabFocusReason);
        harness->press(Qt::Key_Return);
        // With animation, the sheet becomes visible only after the motion runs, so the test waits
        // for it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return harness->property("bugReportSheet", "visible").toBool(); }));
        EXPECT_EQ(harness->window()->activeFocusItem(), harness->item("bugReportEditor"));
        harness->press(Qt::Key_Escape);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !harness->property("bugReportSheet", "visible").toBool(); }));
        EXPECT_TRUE(row->hasActiveFocus());
        harness->press(Qt::Key_Tab);
        // Tab from the row moves on to the card's close button, so the focus chain stays inside
        // the settings card.
        EXPECT_EQ(harness->window()->activeFocusItem(), harness->item("modalCardClose"));
    }
    // Motion::shared is shared across tests, so instant motion is restored for the tests that
    // follow.
    Motion::shared()->setInstant(true);
}

// The save dialog is up while the pop-up that asked goes away (the tray's "settings…" over diagnostics, a
// sign-out under settings): its late answer finds no view and must write nothing.
TEST_F(QmlRootView, AnExportAnsweredAfterItsPopUpClosedTouchesNothing)
{
    struct Case
    {
        const char *name;
        DashboardModal modal;
        // When null, no tab is clicked before looking for the export item.
        const char *tab;
        const char *exportItem;
        // Closes the pop-up that asked for the export while the dialog is still open.
        std::function<void()> closePopUp;
    };
    const Case cases[] = {
        {"diagnostics, then the tray's settings", DashboardModal::diagnostics, nullptr, "exportButton",
         [&] { state->setActiveDashboardModal(DashboardModal::settings); }},
        {"settings' account tab, then a sign-out", DashboardModal::settings, "tab3", "exportDiagnosticsRow",
         [&] {
             state->startLogout();
             stepUntil([&] { return !state->isLoggedIn(); });
             state->setActiveDashboardModal(std::nullopt);
         }},
    };
    FakeSaveDialog dialog;
    // A deferring dialog holds each request in `pending` until answerPending is called.
    dialog.deferring = true;
    SaveDialog::setCurrent(&dialog);
    QTemporaryDir folder;
    // The answer points into a temporary folder, so any write at all would leave the file behind.
    dialog.answer = folder.filePath(QStringLiteral("report.txt"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        makeState();
        settings.setValue("hasOnboarded", true);
        signIn();
        loadRootView();
        state->setActiveDashboardModal(c.modal);
        settle();
        if (c.tab) {
            click(c.tab);
        }
        const QPointer<QQuickItem> exportItem = harness->item(c.exportItem);
        ASSERT_NE(exportItem, nullptr);
        QMetaObject::invokeMethod(exportItem, "clicked");
        // Exactly one save request is waiting when the pop-up is closed.
        ASSERT_EQ(dialog.pending.size(), 1);

        c.closePopUp();
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The view that asked is now deleted, so the late answer has no view to reach.
        ASSERT_EQ(exportItem, nullptr) << "the pop-up's view is gone";
        dialog.answerPending();
        settle();
        EXPECT_FALSE(QFile::exists(*dialog.answer));
        harness.reset();
    }
    // Clears the global dialog so that later tests do not use this local one.
    SaveDialog::setCurrent(nullptr);
}
