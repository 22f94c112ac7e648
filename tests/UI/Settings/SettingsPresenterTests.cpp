/*
 * Tests SettingsPresenter's pure functions and the SettingsTabs tables. These cover mapping stored
 * raw values to options, the tab bar's order, labels and icons, the plan rows built from
 * subscription facts, and row titles and subtitles in both languages. Each table pairs an input
 * with its expected English and Chinese output, so a new case is one more row.
 */
#include "UI/Settings/SettingsPresenter.h"
#include "UI/Settings/SettingsTab.h"

#include <gtest/gtest.h>

namespace {

TEST(SettingsPresenterTest, StoredValuesSelectTheirOptionAndUnknownOnesTheDefault)
{
    // Matching is exact: "English" with a capital, an empty value and an unknown language all fall
    // back to the system option.
    const struct
    {
        const char *stored;
        AppLanguage language;
    } languages[] = {{"english", AppLanguage::english}, {"chinese", AppLanguage::chinese},
                     {"system", AppLanguage::system},   {"", AppLanguage::system},
                     {"English", AppLanguage::system},  {"french", AppLanguage::system}};
    for (const auto &c : languages) {
        EXPECT_EQ(SettingsPresenter::languageSelection(c.stored), c.language) << c.stored;
    }
    // Only the raw values auto, hy2, trojan and vless match; hysteria2 and an empty value give
    // auto_.
    const struct
    {
        const char *stored;
        ProtocolMode mode;
    } modes[] = {{"auto", ProtocolMode::auto_},      {"hy2", ProtocolMode::hy2},
                 {"trojan", ProtocolMode::trojan},   {"vless", ProtocolMode::vless},
                 {"hysteria2", ProtocolMode::auto_}, {"", ProtocolMode::auto_}};
    for (const auto &c : modes) {
        EXPECT_EQ(SettingsPresenter::protocolSelection(c.stored), c.mode) << c.stored;
    }
}

TEST(SettingsPresenterTest, TabsInBarOrderWithLabelsAndIcons)
{
    const struct
    {
        SettingsTab tab;
        const char *raw;
        const char *english;
        const char *chinese;
        const char *icon;
    } bar[] = {
        {SettingsTab::general, "general", "general", "通用", "gearshape"},
        {SettingsTab::advanced, "advanced", "advanced", "高级", "slider.horizontal.3"},
        {SettingsTab::billing, "billing", "billing", "账单", "creditcard"},
        {SettingsTab::account, "account", "account", "账号", "person.crop.circle"},
    };
    // barOrder must have exactly four tabs before it is indexed by the table's positions.
    ASSERT_EQ(SettingsTabs::barOrder.size(), std::size(bar));
    for (std::size_t i = 0; i < std::size(bar); ++i) {
        const SettingsTab tab = SettingsTabs::barOrder[i];
        EXPECT_EQ(tab, bar[i].tab);
        EXPECT_EQ(SettingsTabs::rawValue(tab), bar[i].raw);
        // rawValue and fromRawValue must round-trip each tab.
        EXPECT_EQ(SettingsTabs::fromRawValue(bar[i].raw), tab);
        EXPECT_EQ(SettingsTabs::label(tab, AppLanguage::english), bar[i].english);
        EXPECT_EQ(SettingsTabs::label(tab, AppLanguage::chinese), QString::fromUtf8(bar[i].chinese));
        EXPECT_EQ(SettingsTabs::icon(tab), bar[i].icon);
    }
    // allCases lists account third, so its order differs from barOrder, where billing is third.
    EXPECT_EQ(SettingsTabs::allCases[2], SettingsTab::account);
}

TEST(SettingsPresenterTest, PlanRowsLowerCaseThePlanAndDate)
{
    using Rows = QList<LabeledValue>;
    // The fields after the date never appear: planRows yields only plan, status and renewal.
    const SubscriptionFacts active{"Pro Yearly", true, "Feb 3, 2026", "1.5 GB", 3, 5};
    SubscriptionFacts expired = active;
    expired.active = false;
    // The plan name and date are lower-cased in both languages. Only the labels and the status are
    // translated, and an inactive plan shows expired.
    EXPECT_EQ(SettingsPresenter::planRows(active, AppLanguage::english),
              (Rows{{"plan", "pro yearly"}, {"status", "active"}, {"renews", "feb 3, 2026"}}));
    EXPECT_EQ(SettingsPresenter::planRows(expired, AppLanguage::chinese),
              (Rows{{"套餐", "pro yearly"}, {"状态", "已过期"}, {"续订", "feb 3, 2026"}}));
    // Without facts there is a single plan row reading loading.
    EXPECT_EQ(SettingsPresenter::planRows(std::nullopt, AppLanguage::english), (Rows{{"plan", "loading…"}}));
    EXPECT_EQ(SettingsPresenter::planRows(std::nullopt, AppLanguage::chinese), (Rows{{"套餐", "加载中…"}}));
}

TEST(SettingsPresenterTest, RowTitlesFollowTheirState)
{
    const struct
    {
        // Each title function takes the row's state flag, armed or opening, together with the
        // language.
        QString (*title)(bool, AppLanguage);
        bool state;
        const char *english;
        const char *chinese;
    } cases[] = {
        {SettingsPresenter::resetRowTitle, false, "reset device registration", "重置设备注册"},
        {SettingsPresenter::resetRowTitle, true, "tap again to confirm", "再次点击确认"},
        {SettingsPresenter::logoutRowTitle, false, "clear saved login", "清除已保存登录"},
        {SettingsPresenter::logoutRowTitle, true, "tap again to sign out", "再次点击退出"},
        {SettingsPresenter::billingRowTitle, false, "manage subscription", "管理订阅"},
        {SettingsPresenter::billingRowTitle, true, "opening billing…", "正在打开账单…"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.title(c.state, AppLanguage::english), c.english);
        EXPECT_EQ(c.title(c.state, AppLanguage::chinese), QString::fromUtf8(c.chinese));
    }
    EXPECT_EQ(SettingsPresenter::billingRowIcon(false), "arrow.up.right.square");
    EXPECT_EQ(SettingsPresenter::billingRowIcon(true), "arrow.triangle.2.circlepath");
}

TEST(SettingsPresenterTest, TextsNameThisSystemAndMachine)
{
    // A non-empty machine name is returned unchanged in either language; an empty one gives the
    // localized phrase for this computer.
    EXPECT_EQ(SettingsPresenter::deviceName("workstation", AppLanguage::chinese), "workstation");
    EXPECT_EQ(SettingsPresenter::deviceName("", AppLanguage::english), "this computer");
    EXPECT_EQ(SettingsPresenter::deviceName("", AppLanguage::chinese), "这台电脑");
    // The email is lower-cased whole, local part and domain alike.
    EXPECT_EQ(SettingsPresenter::signedInEmail("Ada@Example.COM"), "ada@example.com");
    EXPECT_EQ(SettingsPresenter::languageSectionSubtitle(AppLanguage::english),
              "default follows your Linux preferred language");
    EXPECT_EQ(SettingsPresenter::languageSectionSubtitle(AppLanguage::chinese),
              "默认跟随你的 Linux 首选语言");
    EXPECT_EQ(SettingsPresenter::launchAtLoginSubtitle(AppLanguage::english),
              "open quorvane when you sign in to this computer");
    EXPECT_EQ(SettingsPresenter::launchAtLoginSubtitle(AppLanguage::chinese),
              "登录这台电脑时自动打开 quorvane");
    EXPECT_EQ(SettingsPresenter::clearSavedLoginSubtitle(AppLanguage::english),
              "disconnects the tunnel and wipes tokens from this computer");
    EXPECT_EQ(SettingsPresenter::clearSavedLoginSubtitle(AppLanguage::chinese),
              "会断开隧道，并从这台电脑删除登录令牌");
}

} // namespace
