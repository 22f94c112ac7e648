/*
 * Tests SettingsViewController over a full application state built by the fixture. The controller
 * is constructed with no arguments, after the state has been installed in InterfaceEngine. Its
 * lists are read as maps keyed by value, label, icon and subtitle. Choices are made through the
 * controller and then checked on the state, and its changed signal is watched with a spy.
 */
#include "UI/Settings/SettingsViewController.h"

#include "UI/Shell/InterfaceEngine.h"

#include "App/AppStateHarness.h"

#include <QSignalSpy>
#include <QVariantMap>

namespace {

// Collects one key from each item map in order. An item without the key gives an empty string, so
// the result is always as long as the list.
QStringList field(const QVariantList &items, const char *key)
{
    QStringList values;
    for (const QVariant &item : items) {
        values.append(item.toMap().value(QString::fromLatin1(key)).toString());
    }
    return values;
}

} // namespace

// The settings screen's controller over the current application state.
class SettingsViewControllerTest : public AppStateFixture
{
protected:
    // Tears down in the reverse order of make: the controller goes first, then the engine's state
    // is cleared, and only then does the fixture destroy the state itself.
    void TearDown() override
    {
        controller.reset();
        InterfaceEngine::setAppState(nullptr);
        AppStateFixture::TearDown();
    }

    void make()
    {
        // The state must be installed in the engine before the controller is constructed.
        makeState();
        InterfaceEngine::setAppState(state.get());
        controller = std::make_unique<SettingsViewController>();
    }

    std::unique_ptr<SettingsViewController> controller;
};

TEST_F(SettingsViewControllerTest, TabsInTheBarsOrderAndOptionsInTheirOwn)
{
    make();
    EXPECT_EQ(field(controller->tabItems(), "value"),
              (QStringList{"general", "advanced", "billing", "account"}));
    EXPECT_EQ(field(controller->tabItems(), "icon"),
              (QStringList{"gearshape", "slider.horizontal.3", "creditcard", "person.crop.circle"}));
    EXPECT_EQ(field(controller->languageOptions(), "value"), (QStringList{"system", "english", "chinese"}));
    EXPECT_EQ(field(controller->protocolOptions(), "value"), (QStringList{"auto", "hy2", "trojan", "vless"}));
    // Only the auto option has a subtitle; the other three give empty strings.
    EXPECT_EQ(field(controller->protocolOptions(), "subtitle"),
              (QStringList{"picks the fastest available route", "", "", ""}));
}

TEST_F(SettingsViewControllerTest, UnknownStoredValuesSelectSystemAndAuto)
{
    // Written to the settings before the state is made, so the state reads these raw values when
    // it is created.
    settings.setValue(QStringLiteral("appLanguage"), QStringLiteral("klingon"));
    settings.setValue(QStringLiteral("protocolMode"), QStringLiteral("wireguard"));
    make();
    EXPECT_EQ(controller->languageSelection(), QStringLiteral("system"));
    EXPECT_EQ(controller->protocolSelection(), QStringLiteral("auto"));
}

TEST_F(SettingsViewControllerTest, ChoosingALanguageRaisesTheRevisionByOneAndAProtocolTouchesNothingElse)
{
    make();
    QSignalSpy changed(controller.get(), &SettingsViewController::changed);
    controller->chooseLanguage(QStringLiteral("chinese"));
    EXPECT_EQ(state->appLanguageRaw(), QStringLiteral("chinese"));
    // The revision starts at 0, so one choice makes it 1.
    EXPECT_EQ(state->languageRevision(), 1);
    EXPECT_FALSE(changed.isEmpty());
    EXPECT_EQ(field(controller->tabItems(), "label"),
              (QStringList{QString::fromUtf8("通用"), QString::fromUtf8("高级"), QString::fromUtf8("账单"),
                           QString::fromUtf8("账号")}));
    // The same option again is written again and raises the revision again, as every choice does.
    controller->chooseLanguage(QStringLiteral("chinese"));
    EXPECT_EQ(state->languageRevision(), 2);

    // A protocol choice writes only protocolModeRaw; the language and its revision stay as they
    // were.
    controller->chooseProtocol(QStringLiteral("trojan"));
    EXPECT_EQ(state->protocolModeRaw(), QStringLiteral("trojan"));
    EXPECT_EQ(state->languageRevision(), 2);
    EXPECT_EQ(state->appLanguageRaw(), QStringLiteral("chinese"));
}

TEST_F(SettingsViewControllerTest, PlanRowsFollowTheSubscriptionAndTheEmailIsLowerCased)
{
    make();
    // Before sign-in there are no facts, so there is a single loading row.
    EXPECT_EQ(field(controller->planRows(), "value"), QStringList{QString::fromUtf8("loading…")});
    EXPECT_TRUE(controller->signedInEmail().isEmpty());
    api->subscriptions.answer = [] { return subscription(QStringLiteral("Pro Monthly")); };
    api->answerSignInAndRefresh();
    api->logins.answer = [] {
        return AuthResponse{QStringLiteral("ACCESS-1"), QStringLiteral("REFRESH-1"), 3600,
                            AuthUser{QStringLiteral("user-1"), QStringLiteral("Ada@Example.com")}};
    };
    // Signs in with a mixed-case address; the email the controller shows is lower-cased.
    auto done = track(state->login(QStringLiteral("Ada@Example.com"), QStringLiteral("secret")));
    ASSERT_TRUE(stepUntil([&] { return done->done(); }));
    state->startDashboardLoad();
    // Subscription facts arrive only after the dashboard load has run.
    ASSERT_TRUE(stepUntil([&] { return state->subscription().has_value(); }));
    EXPECT_EQ(field(controller->planRows(), "label"), (QStringList{"plan", "status", "renews"}));
    // Only the first two values, plan and status, are compared.
    EXPECT_EQ(field(controller->planRows(), "value").mid(0, 2), (QStringList{"pro monthly", "active"}));
    EXPECT_EQ(controller->signedInEmail(), QStringLiteral("ada@example.com"));
}

TEST_F(SettingsViewControllerTest, TheLaunchAtLoginRowSaysWhyTheSwitchWentBackOff)
{
    make();
    QSignalSpy changed(controller.get(), &SettingsViewController::changed);
    const QString usual = controller->launchAtLoginSubtitle();
    loginItems->failure =
        LoginItemError("the desktop cannot start /opt/100%/q", LoginItemError::Kind::unlaunchablePath);
    state->setLaunchAtLogin(true);
    state->syncLaunchAtLogin();
    // The refusal turns the setting back off, and the controller announces at least one change.
    EXPECT_FALSE(state->launchAtLogin());
    EXPECT_GE(changed.count(), 1);
    // The subtitle begins with a fixed explanation for this kind of error, not with the error's
    // own text and path.
    EXPECT_TRUE(
        controller->launchAtLoginSubtitle().startsWith("can't turn on: the desktop can't start quorvane"))
        << controller->launchAtLoginSubtitle().toStdString();
    state->setAppLanguageRaw(QStringLiteral("chinese"));
    EXPECT_TRUE(controller->launchAtLoginSubtitle().startsWith(QString::fromUtf8("无法开启")));

    // Turned on again, the row reads as usual until the next refusal.
    state->setAppLanguageRaw(QStringLiteral("english"));
    // Turning it on again drops the remembered refusal, so the usual subtitle comes back.
    state->setLaunchAtLogin(true);
    EXPECT_EQ(controller->launchAtLoginSubtitle(), usual);
}
