/*
 * Defines each palette colour, platform colour and card shadow as a function that returns a
 * reference to a static built on its first call, so every caller shares one QColor per name. Two
 * macros stamp out these accessors: one builds a colour from RGB components, and the other builds
 * black at a given opacity through blackAt().
 */
#include "UI/Style/Theme.h"

namespace Theme {

namespace {

// Function-local statics: built once on first read, thread-safe by the language's rules.
#define QV_THEME_COLOUR(name, r, g, b)                                                                       \
    const QColor &name()                                                                                     \
    {                                                                                                        \
        static const QColor colour = QColor::fromRgb(r, g, b);                                               \
        return colour;                                                                                       \
    }

// The shade is black throughout, so a shadow or label's darkness comes from its alpha alone.
QColor blackAt(double opacity)
{
    QColor colour(Qt::black);
    colour.setAlphaF(float(opacity));
    return colour;
}

#define QV_THEME_BLACK(name, opacity)                                                                        \
    const QColor &name()                                                                                     \
    {                                                                                                        \
        static const QColor colour = blackAt(opacity);                                                       \
        return colour;                                                                                       \
    }

} // namespace

namespace Color {
// Macros ignore namespaces, so although they are defined in the anonymous namespace these
// accessors land in Theme::Color, matching the header's declarations.
QV_THEME_COLOUR(bg, 243, 244, 246)
QV_THEME_COLOUR(card, 255, 255, 255)
QV_THEME_COLOUR(ink, 17, 17, 17)
QV_THEME_COLOUR(muted, 85, 85, 85)
QV_THEME_COLOUR(muted2, 102, 102, 102)
QV_THEME_COLOUR(muted3, 136, 136, 136)
QV_THEME_COLOUR(muted4, 153, 153, 153)
QV_THEME_COLOUR(line, 229, 231, 235)
QV_THEME_COLOUR(lineSoft, 238, 240, 243)
QV_THEME_COLOUR(torrelLeft, 233, 233, 235)
QV_THEME_COLOUR(green, 52, 199, 89)
QV_THEME_COLOUR(greenDark, 43, 177, 77)
QV_THEME_COLOUR(red, 255, 59, 48)
// The keyboard focus ring: the brand's dark green reads on both the cards and the background.
QV_THEME_COLOUR(focusRing, 43, 177, 77)
} // namespace Color

namespace Shadow {

const ShadowStyle &card()
{
    // Fields in order are colour, radius, x and y: a 20-pixel blur of 6 % black, offset 12 pixels
    // down.
    static const ShadowStyle style{blackAt(0.06), 20, 0, 12};
    return style;
}

const ShadowStyle &cardEdge()
{
    // A 1-pixel blur of 8 % black, 1 pixel down: the tight edge under the content.
    static const ShadowStyle style{blackAt(0.08), 1, 0, 1};
    return style;
}

} // namespace Shadow

// Defined at Theme's top level, outside Color, as the header declares it.
QV_THEME_COLOUR(amber, 245, 166, 35)

namespace System {
// Green and red hold the same values as Color's green and red but are separate statics.
QV_THEME_COLOUR(green, 52, 199, 89)
QV_THEME_COLOUR(red, 255, 59, 48)
QV_THEME_COLOUR(orange, 255, 149, 0)

QV_THEME_BLACK(label, 0.85)
QV_THEME_BLACK(secondaryLabel, 0.5)
QV_THEME_BLACK(tertiaryLabel, 0.26)
} // namespace System

} // namespace Theme
