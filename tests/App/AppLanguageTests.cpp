/*
 * Checks AppLanguage's raw values, how the system choice resolves from the platform's preferred
 * languages and locale, and the option titles and subtitles. A fake SystemInfo is made current for
 * each test and cleared afterward. Each case sets languages and locale directly, and the next
 * lookup sees them.
 */
#include "App/AppLanguage.h"

#include "Platform/SystemInfo.h"

#include <gtest/gtest.h>

namespace {

// Returns exactly what the test stores, with no caching, so a change takes effect on the next
// call.
class FakeSystemInfo final : public SystemInfo
{
public:
    QStringList languages;
    QString locale;
    QStringList preferredLanguages() const override { return languages; }
    QString currentLocaleIdentifier() const override { return locale; }
};

class AppLanguageTest : public ::testing::Test
{
protected:
    // TearDown clears the current pointer, so it never outlives this fixture's fake.
    void SetUp() override { SystemInfo::setCurrent(&system); }
    void TearDown() override { SystemInfo::setCurrent(nullptr); }
    FakeSystemInfo system;
};

TEST_F(AppLanguageTest, RawValuesRoundTripAndMatchExactly)
{
    EXPECT_EQ(AppLanguages::allCases.size(), 3u);
    const char *raws[] = {"system", "english", "chinese"};
    for (std::size_t i = 0; i < AppLanguages::allCases.size(); ++i) {
        EXPECT_EQ(AppLanguages::rawValue(AppLanguages::allCases[i]), QLatin1String(raws[i]));
        EXPECT_EQ(AppLanguages::fromRawValue(QLatin1String(raws[i])), AppLanguages::allCases[i]);
    }
    // fromRawValue is exact: capitalization, padding, an empty string and short codes all fail to
    // parse.
    for (const char *raw : {"English", "", "SYSTEM", " chinese", "zh"}) {
        EXPECT_EQ(AppLanguages::fromRawValue(QLatin1String(raw)), std::nullopt) << raw;
        // A stored setting that is none of the three counts as system.
        EXPECT_EQ(AppLanguages::fromSetting(QLatin1String(raw)), AppLanguage::system) << raw;
    }
    EXPECT_EQ(AppLanguages::fromSetting(QStringLiteral("chinese")), AppLanguage::chinese);
}

// Only the first preferred language decides: Chinese when it begins with zh in any case or with
// either separator, otherwise English. The locale is used only when the list is empty.
TEST_F(AppLanguageTest, SystemResolvesChineseForEveryChineseVariantOnly)
{
    struct Case
    {
        QStringList languages;
        QString locale;
        AppLanguage expected;
    };
    const Case cases[] = {
        {{"zh-Hans-CN", "en-US"}, "en_US", AppLanguage::chinese},
        {{"zh-Hant-TW"}, "en_US", AppLanguage::chinese},
        {{"zh"}, "en_US", AppLanguage::chinese},
        {{"zh_CN"}, "en_US", AppLanguage::chinese},
        {{"ZH-HK"}, "en_US", AppLanguage::chinese},
        {{"en-US", "zh-Hans-CN"}, "zh_CN", AppLanguage::english},
        {{"ja-JP"}, "zh_CN", AppLanguage::english},
        {{"fr"}, "zh_CN", AppLanguage::english},
        // Cantonese has its own language code and does not begin with "zh".
        {{"yue-Hant-HK"}, "zh_CN", AppLanguage::english},
        // An empty list falls back to the current locale under the same rule.
        {{}, "zh_CN", AppLanguage::chinese},
        {{}, "en_GB", AppLanguage::english},
        {{}, "", AppLanguage::english},
    };
    for (const Case &c : cases) {
        system.languages = c.languages;
        system.locale = c.locale;
        EXPECT_EQ(AppLanguages::systemResolved(), c.expected)
            << c.languages.join(',').toStdString() << " / " << c.locale.toStdString();
        // resolved(system) agrees with systemResolved in every case.
        EXPECT_EQ(AppLanguages::resolved(AppLanguage::system), c.expected);
    }
}

// Nothing is cached: text() resolves the system choice on each call, so changing the fake's
// languages changes the text at once. The explicit choices ignore the system.
TEST_F(AppLanguageTest, SystemChoiceFollowsALanguageChangeAtTheNextLookup)
{
    system.languages = {"en-US"};
    EXPECT_EQ(AppLanguages::text(AppLanguage::system, "en", "zh"), "en");
    system.languages = {"zh-Hans-CN"};
    EXPECT_EQ(AppLanguages::text(AppLanguage::system, "en", "zh"), "zh");
    EXPECT_EQ(AppLanguages::text(AppLanguage::english, "en", "zh"), "en");
    EXPECT_EQ(AppLanguages::text(AppLanguage::chinese, "en", "zh"), "zh");
}

TEST_F(AppLanguageTest, OptionTitlesAndSubtitlesInBothLanguages)
{
    struct Case
    {
        AppLanguage option;
        QString titleEnglish, titleChinese, subtitleEnglish, subtitleChinese;
    };
    // The English and Chinese options keep their own names in both display languages; only the
    // system option's title is translated.
    const Case cases[] = {
        {AppLanguage::system, "system default", "跟随系统", "uses your Linux preferred language",
         "使用 Linux 首选语言"},
        {AppLanguage::english, "English", "English", "always show English", "始终显示英文"},
        {AppLanguage::chinese, "中文", "中文", "always show Simplified Chinese", "始终显示简体中文"},
    };
    // Set before the loop, because the system-language subtitle check reads it.
    system.languages = {"zh-Hans-CN"};
    for (const Case &c : cases) {
        EXPECT_EQ(AppLanguages::title(c.option, AppLanguage::english), c.titleEnglish);
        EXPECT_EQ(AppLanguages::title(c.option, AppLanguage::chinese), c.titleChinese);
        EXPECT_EQ(AppLanguages::subtitle(c.option, AppLanguage::english), c.subtitleEnglish);
        EXPECT_EQ(AppLanguages::subtitle(c.option, AppLanguage::chinese), c.subtitleChinese);
        // The system choice on a Chinese system writes in Chinese.
        EXPECT_EQ(AppLanguages::subtitle(c.option, AppLanguage::system), c.subtitleChinese);
    }
}

} // namespace
