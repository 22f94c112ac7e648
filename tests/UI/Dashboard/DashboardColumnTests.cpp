/*
 * Tests the pure functions that turn dashboard data into column content. heroText gives one of
 * four phrases per connection state in each language. currentServerLabel chooses between a pick,
 * the active server and the recommendation. feedbackBanner decides when the banner shows and what
 * it says. dashboardColumn derives the lowercased email, connectedness and whether to show the
 * guide from a snapshot. systemExtensionGuide supplies the guide's text and buttons.
 */
#include "UI/Dashboard/DashboardColumn.h"

#include "UI/Fixtures/EveryConnectionState.h"

#include <gtest/gtest.h>

namespace {

// Builds a summary whose id is the lowercased name, e.g. "Tokyo 2" gives id "tokyo 2".
ServerSummary server(const char *name)
{
    ServerSummary s;
    s.id = QString::fromUtf8(name).toLower();
    s.name = QString::fromUtf8(name);
    return s;
}

TEST(DashboardColumnTest, HeroTextFollowsEveryStateInBothLanguages)
{
    // Each array holds the English phrase, then the Chinese phrase.
    const char *ready[] = {"ready when you are", "准备好了就点我"};
    const char *wait[] = {"gimme a sec", "稍等一下"};
    const char *again[] = {"let's try that again", "我们再试一次"};
    const char *on[] = {"you're on the quorvane", "你已经进入quorvane"};
    // In the cases' order: connected, reconnecting, failed, loggedOut, idle, preparing, downloadingConfig,
    // validatingConfig, helperRequired, connecting, disconnecting, disconnected.
    const char **expected[] = {on, wait, again, ready, ready, wait, wait, wait, ready, wait, ready, ready};
    // Index i of expected must line up with the order the fixture returns its states in.
    const auto states = everyConnectionState();
    for (std::size_t i = 0; i < states.size(); ++i) {
        EXPECT_EQ(heroText(states[i], AppLanguage::english).toStdString(), expected[i][0]) << i;
        EXPECT_EQ(heroText(states[i], AppLanguage::chinese).toStdString(), expected[i][1]) << i;
    }
    // The approval failure gets the same "try again" text as the fixture's failure.
    EXPECT_EQ(heroText(ConnectionState::failed(ConnectionError::systemExtensionApprovalRequired()),
                       AppLanguage::english),
              QStringLiteral("let's try that again"));
}

TEST(DashboardColumnTest, CurrentServerLabelPrefersThePickThenTheEngineThenTheRecommendation)
{
    const auto picked = server("Paris");
    const auto active = server("Tokyo 2");
    const auto recommended = server("Singapore");
    // The servers are given as pick, recommendation, then active. A pick shows bare. Otherwise
    // "auto · " is followed by the active name, then the recommendation's, then "pick the
    // fastest". For example, a recommendation of Singapore with Tokyo 2 active shows "auto · Tokyo
    // 2".
    const struct
    {
        ServerChoice servers;
        const char *english;
        const char *chinese;
    } cases[] = {
        {{picked, recommended, active}, "Paris", "Paris"},
        {{picked, std::nullopt, std::nullopt}, "Paris", "Paris"},
        {{std::nullopt, recommended, active}, "auto · Tokyo 2", "自动 · Tokyo 2"},
        {{std::nullopt, recommended, std::nullopt}, "auto · Singapore", "自动 · Singapore"},
        {{std::nullopt, std::nullopt, active}, "auto · Tokyo 2", "自动 · Tokyo 2"},
        {{}, "auto · pick the fastest", "自动 · 选择最快线路"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(currentServerLabel(c.servers, AppLanguage::english).toStdString(), c.english);
        EXPECT_EQ(currentServerLabel(c.servers, AppLanguage::chinese).toStdString(), c.chinese);
    }
}

// The banner shows when a message is present or a refresh is running. Its text is the message as
// given, or else the refreshing text in the chosen language. isLoading mirrors the refresh, so a
// Chinese refresh with a message still shows the English message.
TEST(DashboardColumnTest, BannerShowsWhileRefreshingOrWithANotice)
{
    const struct
    {
        std::optional<QString> message;
        bool isLoading;
        AppLanguage language;
        FeedbackBanner banner;
    } cases[] = {
        {std::nullopt, false, AppLanguage::english, {false, false, "refreshing dashboard…"}},
        {std::nullopt, true, AppLanguage::english, {true, true, "refreshing dashboard…"}},
        {std::nullopt, true, AppLanguage::chinese, {true, true, "正在刷新主页…"}},
        {"dashboard updated", false, AppLanguage::english, {true, false, "dashboard updated"}},
        {"dashboard updated", true, AppLanguage::chinese, {true, true, "dashboard updated"}},
        // An empty notice is still a notice.
        {QString(), false, AppLanguage::english, {true, false, ""}},
    };
    for (const auto &c : cases) {
        const FeedbackBanner banner = feedbackBanner(c.message, c.isLoading, c.language);
        EXPECT_EQ(banner.visible, c.banner.visible) << c.banner.text.toStdString();
        EXPECT_EQ(banner.isLoading, c.banner.isLoading) << c.banner.text.toStdString();
        EXPECT_EQ(banner.text.toStdString(), c.banner.text.toStdString());
    }
}

// The email is lowercased, and a missing email gives an empty string with hasUserEmail false. Only
// index 0, the connected state, counts as connected. The guide shows for the approval failure
// alone, not for the fixture's failure.
TEST(DashboardColumnTest, ColumnDerivesGuideEmailAndConnectednessFromTheSnapshot)
{
    DashboardSnapshot snapshot;
    snapshot.userEmail = QStringLiteral("Ada@Example.COM");
    snapshot.currentServerLabel = QStringLiteral("auto · Paris");
    DashboardColumn column = dashboardColumn(snapshot);
    EXPECT_EQ(column.userEmail, QStringLiteral("ada@example.com"));
    EXPECT_TRUE(column.hasUserEmail);
    EXPECT_EQ(column.currentServerLabel, QStringLiteral("auto · Paris"));
    EXPECT_FALSE(column.banner.visible);

    snapshot.userEmail.reset();
    EXPECT_FALSE(dashboardColumn(snapshot).hasUserEmail);
    EXPECT_EQ(dashboardColumn(snapshot).userEmail, QString());

    const auto states = everyConnectionState();
    for (std::size_t i = 0; i < states.size(); ++i) {
        snapshot.connectionState = states[i];
        column = dashboardColumn(snapshot);
        EXPECT_EQ(column.connectionIsConnected, i == 0) << i;
        EXPECT_FALSE(column.showsSystemExtensionGuide) << i;
    }
    snapshot.connectionState = ConnectionState::failed(ConnectionError::systemExtensionApprovalRequired());
    EXPECT_TRUE(dashboardColumn(snapshot).showsSystemExtensionGuide);
}

// In both languages the guide offers no open-settings button, has a title, does not name macOS,
// and labels its retry button in that language.
TEST(DashboardColumnTest, GuideOffersNoSettingsButtonWhereNoPaneHoldsTheApproval)
{
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::chinese}) {
        const SystemExtensionGuide guide = systemExtensionGuide(language);
        EXPECT_FALSE(guide.showsOpenSettings);
        EXPECT_FALSE(guide.title.isEmpty());
        EXPECT_FALSE(guide.instruction.contains(QStringLiteral("macOS")));
    }
    EXPECT_EQ(systemExtensionGuide(AppLanguage::english).retryLabel, QStringLiteral("retry"));
    EXPECT_EQ(systemExtensionGuide(AppLanguage::chinese).retryLabel, QStringLiteral("重试"));
}

} // namespace
