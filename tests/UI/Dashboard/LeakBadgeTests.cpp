/*
 * Checks leakBadge, which maps a leak probe status, a connected flag and the app language to a
 * badge's visibility, tint, label, optional detail, and faded fill and stroke. The tests pin the
 * four tints and the exact texts for each status. They also pin that a disconnected tunnel yields
 * a default badge whatever the status, and how the fill and stroke alphas follow from the tint.
 */
#include "UI/Dashboard/LeakBadge.h"

#include <gtest/gtest.h>

namespace {

const QColor green(0x34, 0xC7, 0x59);
const QColor red(0xFF, 0x3B, 0x30);
const QColor orange(0xFF, 0x95, 0x00);
// Half-transparent black. Its alpha carries into the faded colors checked in the last test.
const QColor secondary = QColor::fromRgbF(0, 0, 0, 0.5);

TEST(LeakBadgeTest, EveryStatusWhileConnectedInBothLanguages)
{
    const struct
    {
        LeakProbeStatus status;
        bool visible;
        QColor tint;
        const char *english;
        const char *chinese;
        std::optional<const char *> englishDetail;
        std::optional<const char *> chineseDetail;
    } cases[] = {
        {LeakProbeStatus::protected_("203.0.113.7", QStringLiteral("JP")), true, green, "protected", "已保护",
         "JP · 203.0.113.7", "JP · 203.0.113.7"},
        {LeakProbeStatus::protected_("203.0.113.7", QString()), true, green, "protected", "已保护",
         "203.0.113.7", "203.0.113.7"},
        {LeakProbeStatus::protected_("203.0.113.7", std::nullopt), true, green, "protected", "已保护",
         "203.0.113.7", "203.0.113.7"},
        {LeakProbeStatus::leakDetected("198.51.100.2"), true, red, "leak detected", "检测到泄漏",
         "real ip exposed: 198.51.100.2", "真实 IP 已暴露：198.51.100.2"},
        {LeakProbeStatus::probeFailed("Timed Out: no answer"), true, orange, "verify failed", "验证失败",
         "Timed Out: no answer", "Timed Out: no answer"},
        {LeakProbeStatus::checking(), true, secondary, "verifying tunnel…", "正在验证隧道…", std::nullopt,
         std::nullopt},
        {LeakProbeStatus::unknown(), false, QColor(), "", "", std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        const LeakBadge english = leakBadge(c.status, true, AppLanguage::english);
        const LeakBadge chinese = leakBadge(c.status, true, AppLanguage::chinese);
        EXPECT_EQ(english.visible, c.visible) << c.english;
        EXPECT_EQ(english.tint, c.tint) << c.english;
        EXPECT_EQ(english.label.toStdString(), c.english);
        EXPECT_EQ(chinese.label.toStdString(), c.chinese);
        EXPECT_EQ(english.hasDetail, c.englishDetail.has_value()) << c.english;
        EXPECT_EQ(english.detail.toStdString(), c.englishDetail.value_or("")) << c.english;
        EXPECT_EQ(chinese.detail.toStdString(), c.chineseDetail.value_or("")) << c.english;
    }
}

TEST(LeakBadgeTest, HiddenWhileNotConnectedWhateverTheStatus)
{
    for (const LeakProbeStatus &status :
         {LeakProbeStatus::leakDetected("198.51.100.2"),
          LeakProbeStatus::protected_("203.0.113.7", std::nullopt), LeakProbeStatus::probeFailed("x"),
          LeakProbeStatus::checking(), LeakProbeStatus::unknown()}) {
        // Comparing with a default LeakBadge means every field, not just visibility, is reset when
        // not connected.
        EXPECT_EQ(leakBadge(status, false, AppLanguage::english), LeakBadge()) << int(status.kind());
    }
}

TEST(LeakBadgeTest, BackgroundAndOutlineAreTheTintFaded)
{
    const LeakBadge leak =
        leakBadge(LeakProbeStatus::leakDetected("198.51.100.2"), true, AppLanguage::english);
    // Fill keeps the tint's RGB at 0.12 of its alpha, and stroke at 0.3. For the opaque red that
    // gives 0.12 and 0.3.
    EXPECT_EQ(leak.fill.rgb(), red.rgb());
    EXPECT_NEAR(leak.fill.alphaF(), 0.12, 0.001);
    EXPECT_NEAR(leak.stroke.alphaF(), 0.3, 0.001);
    // The secondary tint is already half transparent, and its fading multiplies.
    const LeakBadge checking = leakBadge(LeakProbeStatus::checking(), true, AppLanguage::english);
    // With alpha 0.5, the checking badge gets 0.5 × 0.12 = 0.06 for fill and 0.5 × 0.3 = 0.15 for
    // stroke.
    EXPECT_EQ(checking.fill.rgb(), QColor(Qt::black).rgb());
    EXPECT_NEAR(checking.fill.alphaF(), 0.06, 0.001);
    EXPECT_NEAR(checking.stroke.alphaF(), 0.15, 0.001);
}

} // namespace
