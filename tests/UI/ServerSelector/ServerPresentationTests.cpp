/*
 * Checks the server selector's pure presentation helpers by giving each one a table of inputs and
 * comparing the text or colour it returns, in English and Chinese where the helper takes a
 * language. Each table row is one case, and the failure output names its input so a broken row can
 * be found.
 */
#include "UI/ServerSelector/ServerPresentation.h"
#include "support/PingSamples.h"

#include <gtest/gtest.h>

namespace {

TEST(ServerPresentationTest, ProtocolDisplayNamesHysteriaInAnyCaseAndLowerCasesTheRest)
{
    // Hysteria is matched in any case, in both its full form and the hy2 short form. Plain
    // hysteria without the 2 is lower-cased like every other kind, and an empty kind stays empty.
    const std::pair<const char *, const char *> cases[] = {
        {"hy2", "hysteria 2"},       {"HY2", "hysteria 2"},
        {"Hysteria2", "hysteria 2"}, {"hysteria2", "hysteria 2"},
        {"trojan", "trojan"},        {"TROJAN", "trojan"},
        {"VLess", "vless"},          {"TUIC", "tuic"},
        {"hysteria", "hysteria"},    {"", ""},
    };
    for (const auto &[kind, shown] : cases) {
        EXPECT_EQ(ServerSelector::protocolDisplay(QString::fromUtf8(kind)), QString::fromUtf8(shown)) << kind;
    }
}

TEST(ServerPresentationTest, RegionChipIsUpperCasedAndAbsentWithoutARegion)
{
    EXPECT_EQ(ServerSelector::regionLabel(QStringLiteral("us-west")), "US-WEST");
    // A missing region gives empty text, so no chip is drawn.
    EXPECT_EQ(ServerSelector::regionLabel(std::nullopt), "");
}

TEST(ServerPresentationTest, HealthBadgeByStatusInBothLanguages)
{
    struct Case
    {
        ServerHealthStatus health;
        std::optional<IndicatorColor> color;
        std::optional<QString> english;
        std::optional<QString> chinese;
    };
    // unknown has neither a colour nor a label in either language, so its badge is left out. down
    // uses the muted colour rather than red.
    const Case cases[] = {
        {ServerHealthStatus::fast, IndicatorColor::green, "fast", "畅通"},
        {ServerHealthStatus::medium, IndicatorColor::amber, "busy", "繁忙"},
        {ServerHealthStatus::slow, IndicatorColor::red, "slow", "拥挤"},
        {ServerHealthStatus::unknown, std::nullopt, std::nullopt, std::nullopt},
        {ServerHealthStatus::down, IndicatorColor::muted4, "offline", "离线"},
    };
    for (const Case &c : cases) {
        // The raw status value is used only to name the failing case.
        const QString raw = ServerHealthStatuses::rawValue(c.health);
        EXPECT_EQ(ServerSelector::healthColor(c.health), c.color) << raw.toStdString();
        EXPECT_EQ(ServerSelector::healthLabel(c.health, AppLanguage::english), c.english)
            << raw.toStdString();
        EXPECT_EQ(ServerSelector::healthLabel(c.health, AppLanguage::chinese), c.chinese)
            << raw.toStdString();
    }
}

TEST(ServerPresentationTest, HealthTooltipShowsTheFiguresPresentInWholePercent)
{
    struct Case
    {
        std::optional<double> cpu;
        std::optional<double> mem;
        QString english;
        QString chinese;
    };
    // Figures round to whole percent, so 42.4 becomes 42 and 61.6 becomes 62. Two figures are
    // joined by a middle dot and read the same in both languages. Only when both are missing does
    // the tooltip fall back to a localised phrase.
    const Case cases[] = {
        {42.4, 61.6, "CPU 42% · RAM 62%", "CPU 42% · RAM 62%"},
        {std::nullopt, 55, "RAM 55%", "RAM 55%"},
        {7, std::nullopt, "CPU 7%", "CPU 7%"},
        {0, 100, "CPU 0% · RAM 100%", "CPU 0% · RAM 100%"},
        {std::nullopt, std::nullopt, "server load", "服务器负载"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ServerSelector::healthTooltip(c.cpu, c.mem, AppLanguage::english), c.english);
        EXPECT_EQ(ServerSelector::healthTooltip(c.cpu, c.mem, AppLanguage::chinese), c.chinese);
    }
}

TEST(ServerPresentationTest, PingPillBandsAfterRounding)
{
    struct Case
    {
        std::optional<PingService::Sample> sample;
        IndicatorColor color;
        QString english;
        QString chinese;
    };
    // Bands are chosen on the rounded latency: 79.4 rounds to 79 and stays green, 79.5 rounds to
    // 80 and turns amber, and 179.5 rounds to 180 and turns red. A failed sample shows down in the
    // muted colour whatever its latency, and a missing sample shows a dash.
    const Case cases[] = {
        {std::nullopt, IndicatorColor::muted4, "—", "—"},
        {measuredSample(35, false), IndicatorColor::muted4, "down", "不可用"},
        {measuredSample(0), IndicatorColor::green, "0 ms", "0 ms"},
        {measuredSample(79.4), IndicatorColor::green, "79 ms", "79 ms"},
        {measuredSample(79.5), IndicatorColor::amber, "80 ms", "80 ms"},
        {measuredSample(80.4), IndicatorColor::amber, "80 ms", "80 ms"},
        {measuredSample(179.4), IndicatorColor::amber, "179 ms", "179 ms"},
        {measuredSample(179.5), IndicatorColor::red, "180 ms", "180 ms"},
        {measuredSample(2000), IndicatorColor::red, "2000 ms", "2000 ms"},
    };
    for (const Case &c : cases) {
        // The English label doubles as the case name in failure output.
        EXPECT_EQ(ServerSelector::pingColor(c.sample), c.color) << c.english.toStdString();
        EXPECT_EQ(ServerSelector::pingLabel(c.sample, AppLanguage::english), c.english);
        EXPECT_EQ(ServerSelector::pingLabel(c.sample, AppLanguage::chinese), c.chinese);
    }
}

} // namespace
