/*
 * Checks the protocol-mode table in one pass. Each case pairs a mode with its raw value and its
 * English and Chinese labels, and the order of allCases must match the table. Raw values must
 * round-trip through fromRawValue. Only the auto mode is checked for a subtitle. Raw values match
 * exactly, so other case, empty text or another spelling give no mode.
 */
#include "App/ProtocolMode.h"

#include <gtest/gtest.h>

namespace {

TEST(ProtocolModeTest, RawValuesLabelsAndSubtitles)
{
    struct Case
    {
        ProtocolMode mode;
        QString raw, english, chinese;
    };
    const Case cases[] = {
        {ProtocolMode::auto_, "auto", "auto (recommended)", "自动（推荐）"},
        {ProtocolMode::hy2, "hy2", "hysteria 2 only", "仅 hysteria 2"},
        {ProtocolMode::trojan, "trojan", "trojan only", "仅 trojan"},
        {ProtocolMode::vless, "vless", "vless only", "仅 vless"},
    };
    // Asserting the count first keeps the index loop from reading past allCases when a mode is
    // added or removed.
    ASSERT_EQ(ProtocolModes::allCases.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        EXPECT_EQ(ProtocolModes::allCases[i], c.mode);
        EXPECT_EQ(ProtocolModes::rawValue(c.mode), c.raw);
        EXPECT_EQ(ProtocolModes::fromRawValue(c.raw), c.mode);
        EXPECT_EQ(ProtocolModes::label(c.mode, AppLanguage::english), c.english);
        EXPECT_EQ(ProtocolModes::label(c.mode, AppLanguage::chinese), c.chinese);
    }
    EXPECT_EQ(ProtocolModes::subtitle(ProtocolMode::auto_, AppLanguage::english),
              "picks the fastest available route");
    EXPECT_EQ(ProtocolModes::subtitle(ProtocolMode::auto_, AppLanguage::chinese), "自动选择最快可用线路");
    EXPECT_EQ(ProtocolModes::subtitle(ProtocolMode::hy2, AppLanguage::english), std::nullopt);
    for (const char *raw : {"HY2", "Auto", "", "hysteria2"}) {
        EXPECT_EQ(ProtocolModes::fromRawValue(QLatin1String(raw)), std::nullopt) << raw;
    }
}

} // namespace
