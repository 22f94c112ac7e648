/*
 * Pins the sidebar's eight entries: titles in both languages, icons, the destructive and divider
 * flags, actions and badges. It also pins the sign-out confirmation text. Entries are addressed by
 * index, and the dashboard QML tests click rows by those positions, such as logs at 4 and sign-out
 * at 7.
 */
#include "UI/Dashboard/SidebarEntries.h"

#include "UI/Dashboard/SignOutConfirmation.h"

#include <gtest/gtest.h>

namespace {

using A = SidebarEntry::Action;

TEST(SidebarEntriesTest, EightEntriesInOrderInBothLanguages)
{
    const struct
    {
        const char *english;
        const char *chinese;
        const char *icon;
        bool destructive;
        bool divider;
        A action;
    } expected[] = {
        {"dashboard", "主页", "house.fill", false, false, A::dashboard},
        {"servers", "服务器", "server.rack", false, false, A::servers},
        {"settings", "设置", "gearshape", false, false, A::settings},
        {"diagnostics", "诊断", "stethoscope", false, false, A::diagnostics},
        {"logs", "日志", "text.alignleft", false, false, A::logs},
        {"refresh", "刷新", "arrow.clockwise", false, false, A::refresh},
        {"", "", "circle", false, true, A::none},
        {"sign out", "退出登录", "rectangle.portrait.and.arrow.right", true, false, A::signOut},
    };
    const auto english = sidebarEntries(0, false, AppLanguage::english);
    const auto chinese = sidebarEntries(0, false, AppLanguage::chinese);
    ASSERT_EQ(english.size(), 8);
    ASSERT_EQ(chinese.size(), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(english[i].title.toStdString(), expected[i].english) << i;
        EXPECT_EQ(chinese[i].title.toStdString(), expected[i].chinese) << i;
        EXPECT_EQ(english[i].icon.toStdString(), expected[i].icon) << i;
        EXPECT_EQ(english[i].isDestructive, expected[i].destructive) << i;
        EXPECT_EQ(english[i].isDivider, expected[i].divider) << i;
        EXPECT_EQ(english[i].action, expected[i].action) << i;
        // With zero servers and no refresh running, no entry has a badge.
        EXPECT_TRUE(english[i].badge.isEmpty()) << i;
    }
}

// A server count of zero gives an empty badge, not "0". A running refresh swaps the refresh icon
// and adds a "sync" badge in the current language. Entries other than 1 and 5 never get a badge.
TEST(SidebarEntriesTest, ServersBadgeCountsTheListAndRefreshShowsItsBusyForm)
{
    const struct
    {
        qsizetype servers;
        bool refreshing;
        AppLanguage language;
        const char *serversBadge;
        const char *refreshIcon;
        const char *refreshBadge;
    } cases[] = {
        {0, false, AppLanguage::english, "", "arrow.clockwise", ""},
        {1, false, AppLanguage::english, "1", "arrow.clockwise", ""},
        {12, false, AppLanguage::chinese, "12", "arrow.clockwise", ""},
        {12, true, AppLanguage::english, "12", "arrow.triangle.2.circlepath", "sync"},
        {0, true, AppLanguage::chinese, "", "arrow.triangle.2.circlepath", "同步"},
    };
    for (const auto &c : cases) {
        const auto entries = sidebarEntries(c.servers, c.refreshing, c.language);
        EXPECT_EQ(entries[1].badge.toStdString(), c.serversBadge) << c.servers;
        EXPECT_EQ(entries[5].icon.toStdString(), c.refreshIcon) << c.refreshing;
        EXPECT_EQ(entries[5].badge.toStdString(), c.refreshBadge) << c.refreshing;
        for (int i : {0, 2, 3, 4, 6, 7}) {
            EXPECT_TRUE(entries[i].badge.isEmpty()) << i;
        }
    }
}

// Checks the sign-out card's body text in both languages.
TEST(SidebarEntriesTest, SignOutCardNamesThisComputer)
{
    EXPECT_EQ(
        signOutConfirmationMessage(AppLanguage::english),
        QStringLiteral("This disconnects the tunnel and clears saved login tokens from this computer."));
    EXPECT_EQ(signOutConfirmationMessage(AppLanguage::chinese),
              QStringLiteral("这会断开隧道，并从这台电脑清除已保存的登录令牌。"));
}

} // namespace
