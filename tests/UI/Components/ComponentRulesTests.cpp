#include "UI/Components/ChoiceSelection.h"
#include "UI/Components/ControlTexts.h"
#include "UI/Components/SidebarRowLook.h"
#include "UI/Components/SwitchMetrics.h"
#include "UI/Style/Theme.h"

#include "support/FixedLanguages.h"

#include <gtest/gtest.h>

namespace {

TEST(ControlTexts, SpinnerAndSwitchSpeakTheResolvedLanguage)
{
    FixedLanguages system;
    struct Case
    {
        const char *language;
        const char *preferred;
        const char16_t *loading, *on, *off;
    } cases[] = {
        {"english", "zh-CN", u"loading", u"on", u"off"}, {"chinese", "en-US", u"加载中", u"开", u"关"},
        {"system", "zh-Hans", u"加载中", u"开", u"关"},  {"system", "fr-FR", u"loading", u"on", u"off"},
        {"garbage", "zh-TW", u"加载中", u"开", u"关"},
    };
    for (const Case &c : cases) {
        system.languages = {QLatin1String(c.preferred)};
        const QString language = QLatin1String(c.language);
        EXPECT_EQ(ControlTextsSingleton::spinnerLabel(language), QString::fromUtf16(c.loading)) << c.language;
        EXPECT_EQ(ControlTextsSingleton::switchValue(true, language), QString::fromUtf16(c.on)) << c.language;
        EXPECT_EQ(ControlTextsSingleton::switchValue(false, language), QString::fromUtf16(c.off))
            << c.language;
    }
}

TEST(ChoiceSelection, FirstEqualValueOrNone)
{
    const QVariantList values{QStringLiteral("general"), QStringLiteral("advanced"), 3,
                              QStringLiteral("advanced")};
    EXPECT_EQ(ChoiceSelection::selectedIndex(values, QStringLiteral("general")), 0);
    EXPECT_EQ(ChoiceSelection::selectedIndex(values, QStringLiteral("advanced")), 1);
    EXPECT_EQ(ChoiceSelection::selectedIndex(values, 3), 2);
    EXPECT_EQ(ChoiceSelection::selectedIndex(values, QStringLiteral("billing")), -1);
    EXPECT_EQ(ChoiceSelection::selectedIndex(values, QVariant()), -1);
    EXPECT_EQ(ChoiceSelection::selectedIndex({QVariant()}, QVariant()), -1);
    EXPECT_EQ(ChoiceSelection::selectedIndex({}, QStringLiteral("general")), -1);
}

TEST(SidebarRowLook, ColoursAndWhatShows)
{
    const QColor clear(Qt::transparent);
    struct Case
    {
        bool destructive, hasBadge, expanded, hovering;
        QColor icon, title, fill;
        bool title_, badge;
    } cases[] = {
        {false, true, false, false, Theme::Color::muted2(), Theme::Color::ink(), clear, false, false},
        {false, true, false, true, Theme::Color::ink(), Theme::Color::ink(), Theme::Color::torrelLeft(),
         false, false},
        {false, true, true, false, Theme::Color::muted2(), Theme::Color::ink(), clear, true, true},
        {false, false, true, true, Theme::Color::ink(), Theme::Color::ink(), Theme::Color::torrelLeft(), true,
         false},
        {true, false, true, false, Theme::Color::red(), Theme::Color::red(), clear, true, false},
        {true, false, true, true, Theme::Color::red(), Theme::Color::red(), Theme::Color::torrelLeft(), true,
         false},
    };
    for (const Case &c : cases) {
        const SidebarRowLook look = SidebarRowLook::of(c.destructive, c.hasBadge, c.expanded, c.hovering);
        SCOPED_TRACE(testing::Message() << c.destructive << c.hasBadge << c.expanded << c.hovering);
        EXPECT_EQ(look.iconColor, c.icon);
        EXPECT_EQ(look.titleColor, c.title);
        EXPECT_EQ(look.fill, c.fill);
        EXPECT_EQ(look.showsTitle, c.title_);
        EXPECT_EQ(look.showsBadge, c.badge);
    }
}

TEST(SwitchMetrics, KnobSitsTwoInsideTheTrack)
{
    EXPECT_EQ(SwitchMetrics::of(SwitchMetrics::Size::regular), (SwitchMetrics{44, 26, 13, 22}));
    EXPECT_EQ(SwitchMetrics::of(SwitchMetrics::Size::small), (SwitchMetrics{36, 22, 11, 18}));
    EXPECT_EQ(SwitchMetrics::named(QStringLiteral("small")), SwitchMetrics::of(SwitchMetrics::Size::small));
    EXPECT_EQ(SwitchMetrics::named(QStringLiteral("huge")), SwitchMetrics::of(SwitchMetrics::Size::regular));
}

} // namespace
