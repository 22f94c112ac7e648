/*
 * Loads the settings screen in QML over an application state made from fakes, and drives it
 * through clicks on named items. Each test then checks both what is shown and what the state and
 * stores hold. Tabs are opened by clicking items named by their bar position, 0 to 3. Radio rows
 * are named by their index within the visible group. Asynchronous work such as sign-out is waited
 * for by stepping the event loop until a condition holds.
 */
#include "App/AppState.h"
#include "UI/Settings/SettingsAccountController.h"

#include "UI/Fixtures/ScreenFixture.h"

#include <QFile>
#include <QQuickItem>
#include <QTemporaryDir>

// The settings screen over an application state built from the fakes, driven by clicks.
class QmlSettingsView : public ScreenFixture
{
protected:
    // A fixed size, so the rows lay out the same way in every test.
    void load() { loadScreen("SettingsView", QSize(560, 900)); }
    // The account tab, signed in from the start with a stored device identifier.
    void openAccountTabSignedInWithDevice()
    {
        storeSession();
        store->saveString(QStringLiteral("DEVICE-1"), AppEnvironment::keychainService, deviceAccount);
        makeState();
        load();
        openTab(3);
    }

    QStringList texts() { return shownTexts(harness->root()); }
    QString rowTitle(const QString &row)
    {
        // An item that is not there yields an empty title, so a comparison fails instead of
        // crashing.
        QQuickItem *item = harness->item(row);
        return item ? item->property("title").toString() : QString();
    }
    void openTab(int barPosition)
    {
        // Tab items are named tab plus their bar position; settle lets the new content load before
        // the next check.
        harness->click(QStringLiteral("tab") + QString::number(barPosition));
        settle();
    }

    const QString deviceAccount = QStringLiteral("device.id");
};

TEST_F(QmlSettingsView, ChoosingChineseSwitchesTheScreenAndTheStateAtOnceAndBackAgain)
{
    makeState();
    load();
    ASSERT_EQ(state->property("language").toString(), QStringLiteral("english"));
    EXPECT_TRUE(texts().contains(QStringLiteral("general")));
    EXPECT_TRUE(texts().contains(QStringLiteral("launch at login")));

    // The language group is the first radio group: system, English, Chinese.
    harness->click(QStringLiteral("radioRow2"));
    EXPECT_EQ(state->appLanguageRaw(), QStringLiteral("chinese"));
    // A revision of 1 means exactly one write.
    EXPECT_EQ(state->languageRevision(), 1);
    EXPECT_EQ(state->property("language").toString(), QStringLiteral("chinese"));
    // Switching the language leaves the selected tab on general.
    EXPECT_EQ(harness->root()->property("tab").toString(), QStringLiteral("general"));
    QStringList shown = texts();
    for (const char *text :
         {"通用", "高级", "账单", "账号", "语言", "登录时启动", "断网自锁", "报告问题", "跟随系统"}) {
        EXPECT_TRUE(shown.contains(QString::fromUtf8(text))) << text;
    }
    EXPECT_FALSE(shown.contains(QStringLiteral("launch at login")));

    // Index 1 switches back to English and raises the revision to 2.
    harness->click(QStringLiteral("radioRow1"));
    EXPECT_EQ(state->appLanguageRaw(), QStringLiteral("english"));
    EXPECT_EQ(state->languageRevision(), 2);
    EXPECT_EQ(state->property("language").toString(), QStringLiteral("english"));
    shown = texts();
    EXPECT_TRUE(shown.contains(QStringLiteral("general")));
    EXPECT_TRUE(shown.contains(QStringLiteral("launch at login")));
    EXPECT_FALSE(shown.contains(QString::fromUtf8("通用")));
}

// The card's title is the hosting card's own, read from the screen inside it.
TEST_F(QmlSettingsView, TheCardsTitleFollowsALanguageChosenInsideIt)
{
    makeState();
    // Loaded inside its card this time, so the card's own title can be read.
    loadScreen("SettingsCard", QSize(560, 900));
    EXPECT_EQ(harness->root()->property("title").toString(), QStringLiteral("settings"));
    harness->click(QStringLiteral("radioRow2"));
    EXPECT_EQ(harness->root()->property("title").toString(), QString::fromUtf8("设置"));
    harness->click(QStringLiteral("radioRow1"));
    EXPECT_EQ(harness->root()->property("title").toString(), QStringLiteral("settings"));
}

TEST_F(QmlSettingsView, AnUnknownStoredLanguageSelectsTheSystemOption)
{
    settings.setValue(QStringLiteral("appLanguage"), QStringLiteral("klingon"));
    makeState();
    load();
    // radioDot0 is the system option; it is selected when the stored value is unknown.
    EXPECT_TRUE(harness->item(QStringLiteral("radioDot0"))->property("selected").toBool());
    EXPECT_FALSE(harness->item(QStringLiteral("radioDot1"))->property("selected").toBool());
}

TEST_F(QmlSettingsView, TheTabBarShowsGeneralAdvancedBillingAccountAndSwitchesTheContent)
{
    makeState();
    load();
    const struct
    {
        int position;
        const char *content;
    } tabs[] = {{1, "advancedTab"}, {2, "billingTab"}, {3, "accountTab"}, {0, "generalTab"}};
    for (const auto &tab : tabs) {
        SCOPED_TRACE(tab.content);
        openTab(tab.position);
        for (const char *content : {"generalTab", "advancedTab", "billingTab", "accountTab"}) {
            // Only the chosen tab's content is visible; the other three count zero.
            EXPECT_EQ(harness->visibleCount(QString::fromUtf8(content)),
                      content == std::string(tab.content) ? 1 : 0);
        }
    }
}

TEST_F(QmlSettingsView, SwitchesWriteTheSettingsAndTheKillSwitch)
{
    makeState();
    load();
    // The starting value is read rather than assumed, and the click must flip it.
    const bool killSwitch = state->connection().vpnManager().killSwitchEnabled();
    harness->click(QStringLiteral("killSwitchRow"));
    EXPECT_EQ(state->connection().vpnManager().killSwitchEnabled(), !killSwitch);
    harness->click(QStringLiteral("launchAtLoginRow"));
    EXPECT_TRUE(state->launchAtLogin());
    // Auto-reconnect starts on, so one click turns it off.
    harness->click(QStringLiteral("autoReconnectRow"));
    EXPECT_FALSE(state->autoReconnect());

    openTab(1);
    // The fourth option exists only in the protocol group.
    harness->click(QStringLiteral("radioRow3"));
    EXPECT_EQ(state->protocolModeRaw(), QStringLiteral("vless"));
    EXPECT_EQ(state->appLanguageRaw(), QStringLiteral("system"));
    // The language was never written.
    EXPECT_EQ(state->languageRevision(), 0);
}

TEST_F(QmlSettingsView, ResetArmsOnTheFirstTapAndDisarmsFourSecondsLater)
{
    storeSession();
    makeState();
    ASSERT_TRUE(state->isLoggedIn());
    load();
    openTab(3);

    harness->click(QStringLiteral("resetDeviceRow"));
    EXPECT_EQ(rowTitle(QStringLiteral("resetDeviceRow")), QStringLiteral("tap again to confirm"));
    // While armed, the row turns destructive and the hint is shown.
    EXPECT_TRUE(harness->property("resetDeviceRow", "destructive").toBool());
    EXPECT_TRUE(texts().contains(
        QStringLiteral("tap reset again within 4 seconds to sign out and create a new device id.")));

    // Stepping exactly the controller's disarm delay restores the row.
    step(SettingsAccountController::disarmDelay);
    EXPECT_EQ(rowTitle(QStringLiteral("resetDeviceRow")), QStringLiteral("reset device registration"));
    EXPECT_FALSE(harness->property("resetDeviceRow", "destructive").toBool());
    EXPECT_EQ(harness->visibleCount(QStringLiteral("accountMessage")), 0);
    // Arming alone never signs out.
    EXPECT_TRUE(state->isLoggedIn());
}

TEST_F(QmlSettingsView, TwoTapsOnResetDeleteTheDeviceIdentifierAndSignOut)
{
    storeSession();
    store->saveString(QStringLiteral("DEVICE-1"), AppEnvironment::keychainService, deviceAccount);
    makeState();
    load();
    openTab(3);

    harness->click(QStringLiteral("resetDeviceRow"));
    harness->click(QStringLiteral("resetDeviceRow"));
    // The identifier is gone right after the second click, while sign-out completes later, hence
    // the wait.
    EXPECT_FALSE(store->loadString(AppEnvironment::keychainService, deviceAccount).has_value());
    ASSERT_TRUE(stepUntil([&] { return !state->isLoggedIn(); }));
    EXPECT_EQ(rowTitle(QStringLiteral("resetDeviceRow")), QStringLiteral("reset device registration"));
}

TEST_F(QmlSettingsView, TwoTapsOnClearSavedLoginSignOutAndKeepTheDeviceIdentifier)
{
    storeSession();
    store->saveString(QStringLiteral("DEVICE-1"), AppEnvironment::keychainService, deviceAccount);
    makeState();
    load();
    openTab(3);

    harness->click(QStringLiteral("clearSavedLoginRow"));
    EXPECT_EQ(rowTitle(QStringLiteral("clearSavedLoginRow")), QStringLiteral("tap again to sign out"));
    // The first tap only arms the row; the user is still signed in.
    EXPECT_TRUE(state->isLoggedIn());
    harness->click(QStringLiteral("clearSavedLoginRow"));
    EXPECT_EQ(rowTitle(QStringLiteral("clearSavedLoginRow")), QStringLiteral("clear saved login"));
    ASSERT_TRUE(stepUntil([&] { return !state->isLoggedIn(); }));
    // The device identifier is left exactly as stored.
    EXPECT_EQ(store->loadString(AppEnvironment::keychainService, deviceAccount), QStringLiteral("DEVICE-1"));
}

TEST_F(QmlSettingsView, TheBillingRowShowsARefusedAddressAsAnErrorAndOpensNothing)
{
    storeSession();
    makeState();
    load();
    openTab(2);
    // Subscription facts have not arrived yet.
    EXPECT_TRUE(texts().contains(QStringLiteral("loading…")));

    // The portal answers with plain http, which the controller refuses.
    api->billingPortals.answer = [] {
        return BillingPortalResponse{QUrl(QStringLiteral("http://billing.example.com/x"))};
    };
    harness->click(QStringLiteral("billingRow"));
    ASSERT_TRUE(stepUntil([&] { return harness->visibleCount(QStringLiteral("billingError")) == 1; }));
    EXPECT_TRUE(harness->property("billingError", "text")
                    .toString()
                    .startsWith(QStringLiteral("couldn't open the billing portal — ")));
    // After the failure the row is back to its resting title.
    EXPECT_EQ(rowTitle(QStringLiteral("billingRow")), QStringLiteral("manage subscription"));
    // Neither the URL opener nor the fixture's opened list received anything.
    EXPECT_TRUE(urlOpener.opened.isEmpty());
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(QmlSettingsView, TheAccountTabShowsTheSignedInAddressAndExportsThroughTheSaveDialog)
{
    makeState();
    signIn();
    load();
    openTab(3);
    EXPECT_EQ(harness->visibleCount(QStringLiteral("signedInSection")), 1);
    EXPECT_TRUE(texts().contains(QStringLiteral("ada@example.com")));

    QTemporaryDir folder;
    saveDialog.answer = folder.filePath(QStringLiteral("report.txt"));
    // One click asks the save dialog once, with a fixed diagnostics prefix in the proposed name,
    // and writes the report to the path it returns.
    harness->click(QStringLiteral("exportDiagnosticsRow"));
    ASSERT_EQ(saveDialog.proposedNames.size(), 1);
    EXPECT_TRUE(saveDialog.proposedNames.first().startsWith(QStringLiteral("quorvane-diagnostics-")));
    EXPECT_EQ(harness->property("accountMessage", "text").toString(),
              QStringLiteral("diagnostics exported."));
    EXPECT_TRUE(QFile::exists(*saveDialog.answer));
}
