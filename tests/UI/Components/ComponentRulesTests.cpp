/*
 * Unit-tests the plain C++ rules behind the QML components, with no scene loaded:
 * language-resolved control texts, choice index lookup, sidebar row colours and visibility, switch
 * sizes, key activation and focus-reveal scrolling. Most tests are table-driven: a local Case
 * struct lists inputs and expected outputs, and each failure streams the case's inputs so the
 * failing row can be identified.
 */
#include "UI/Components/ChoiceSelection.h"
#include "UI/Components/ControlTexts.h"
#include "UI/Components/FocusReveal.h"
#include "UI/Components/KeyActivation.h"
#include "UI/Components/SidebarRowLook.h"
#include "UI/Components/SwitchMetrics.h"
#include "UI/Style/Theme.h"

#include "support/FixedLanguages.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

TEST(ControlTexts, SpinnerAndSwitchSpeakTheResolvedLanguage)
{
    // FixedLanguages supplies the system's preferred languages for the resolver. Its value only
    // decides the result for "system" and for unrecognised values: "garbage" with zh-TW gives
    // Chinese, and "system" with fr-FR falls back to English.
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
        // The preferred list is replaced for each case, so no case inherits the previous one's
        // preference.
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
    // "advanced" appears twice and the int 3 sits between the two, so the list checks the
    // first-match rule and matching on values other than strings.
    const QVariantList values{QStringLiteral("general"), QStringLiteral("advanced"), 3,
                              QStringLiteral("advanced")};
    EXPECT_EQ(ChoiceSelection::selectedIndex(values, QStringLiteral("general")), 0);
    // The duplicate at index 3 is ignored in favour of the earlier one at index 1.
    EXPECT_EQ(ChoiceSelection::selectedIndex(values, QStringLiteral("advanced")), 1);
    EXPECT_EQ(ChoiceSelection::selectedIndex(values, 3), 2);
    EXPECT_EQ(ChoiceSelection::selectedIndex(values, QStringLiteral("billing")), -1);
    // A null selection finds nothing, even in a list that holds a null itself (next line), as well
    // as in an empty list.
    EXPECT_EQ(ChoiceSelection::selectedIndex(values, QVariant()), -1);
    EXPECT_EQ(ChoiceSelection::selectedIndex({QVariant()}, QVariant()), -1);
    EXPECT_EQ(ChoiceSelection::selectedIndex({}, QStringLiteral("general")), -1);
}

// According to the table, hovering turns the fill to torrelLeft and the icon to ink. Destructive
// rows use red for both icon and title whatever the hover state. The title shows whenever the row
// is expanded, and the badge only when the row is expanded and has one. The field title_ is the
// expected showsTitle, since title already holds the title colour.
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
        // Prints the four input flags, so a failure names the row it came from.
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
    // In each size the last value is 4 less than the second (26 to 22, 22 to 18), which leaves the
    // two on each side named by the test. The third value is half the second.
    EXPECT_EQ(SwitchMetrics::of(SwitchMetrics::Size::regular), (SwitchMetrics{44, 26, 13, 22}));
    EXPECT_EQ(SwitchMetrics::of(SwitchMetrics::Size::small), (SwitchMetrics{36, 22, 11, 18}));
    EXPECT_EQ(SwitchMetrics::named(QStringLiteral("small")), SwitchMetrics::of(SwitchMetrics::Size::small));
    // An unknown size name falls back to the regular metrics.
    EXPECT_EQ(SwitchMetrics::named(QStringLiteral("huge")), SwitchMetrics::of(SwitchMetrics::Size::regular));
}

// According to the table, Space, Return and Enter activate when used plain or with Shift or Keypad
// only. Ctrl, Alt or Meta turn the key into a shortcut and get no response, as do all other keys.
// Auto-repeated presses are swallowed rather than passed on.
TEST(KeyActivation, SpaceReturnAndEnterPressOnceAndLeaveShortcutsAlone)
{
    using Response = KeyActivation::Response;
    struct Case
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool autoRepeat;
        Response response;
    } cases[] = {
        {Qt::Key_Space, Qt::NoModifier, false, Response::activate},
        {Qt::Key_Return, Qt::NoModifier, false, Response::activate},
        {Qt::Key_Enter, Qt::KeypadModifier, false, Response::activate},
        {Qt::Key_Return, Qt::ShiftModifier, false, Response::activate},
        // Held down: the first press acted, the repeats neither act nor reach the item.
        {Qt::Key_Space, Qt::NoModifier, true, Response::swallow},
        {Qt::Key_Return, Qt::NoModifier, true, Response::swallow},
        {Qt::Key_Return, Qt::ControlModifier, false, Response::none},
        {Qt::Key_Space, Qt::AltModifier, false, Response::none},
        {Qt::Key_Enter, Qt::MetaModifier | Qt::KeypadModifier, false, Response::none},
        {Qt::Key_Tab, Qt::NoModifier, false, Response::none},
        {Qt::Key_Escape, Qt::NoModifier, false, Response::none},
        {Qt::Key_A, Qt::NoModifier, false, Response::none},
    };
    for (const Case &c : cases) {
        // The event has empty text, so only the key, the modifiers and the repeat flag decide the
        // response.
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, QString(), c.autoRepeat);
        EXPECT_EQ(KeyActivation::respond(event), c.response)
            << c.key << " " << c.modifiers << " " << c.autoRepeat;
    }
}

// The arguments are span top and bottom, current contentY 50, view height 100, and a scroll range
// of 0 to 400. For example, the span 140 to 180 lies below the view, so contentY becomes 180 - 100
// = 80. The span 520 to 530 would need 430 and is clamped to 400.
TEST(FocusReveal, ScrollsTheLeastWayToShowASpanAndStaysInBounds)
{
    // A view 100 high over content scrolling from 0 to 400, now at 50 (showing 50 to 150).
    struct Case
    {
        double top, bottom, contentY;
    } cases[] = {
        {60, 90, 50},    // shows already
        {50, 150, 50},   // fills the view exactly
        {140, 180, 80},  // below: its bottom comes to the bottom edge
        {20, 70, 20},    // above: its top comes to the top edge
        {10, 200, 10},   // taller than the view: its top shows
        {520, 530, 400}, // past the end: as far as the content goes
        {-30, -10, 0},   // before the start: at the start
    };
    for (const Case &c : cases) {
        EXPECT_EQ(FocusReveal::contentYShowing(c.top, c.bottom, 50, 100, 0, 400), c.contentY)
            << c.top << " to " << c.bottom;
    }
    // Content shorter than the view stays at its start.
    EXPECT_EQ(FocusReveal::contentYShowing(60, 90, 0, 100, 0, -40), 0);
}

} // namespace
