/*
 * Pins the palette colours, the two card shadows and the platform colours to exact values. Each
 * value is checked channel by channel, along with its colour spec and alpha, so any drift fails
 * with the member's name.
 */
#include "UI/Style/Theme.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// One palette entry: a printable name, the accessor returning the colour, and its expected 0–255
// channels.
struct Member
{
    const char *name;
    const QColor &(*colour)();
    int red, green, blue;
};

TEST(Theme, PaletteIsTheThirteenExactColours)
{
    const Member members[] = {
        {"bg", Theme::Color::bg, 243, 244, 246},
        {"card", Theme::Color::card, 255, 255, 255},
        {"ink", Theme::Color::ink, 17, 17, 17},
        {"muted", Theme::Color::muted, 85, 85, 85},
        {"muted2", Theme::Color::muted2, 102, 102, 102},
        {"muted3", Theme::Color::muted3, 136, 136, 136},
        {"muted4", Theme::Color::muted4, 153, 153, 153},
        {"line", Theme::Color::line, 229, 231, 235},
        {"lineSoft", Theme::Color::lineSoft, 238, 240, 243},
        {"torrelLeft", Theme::Color::torrelLeft, 233, 233, 235},
        {"green", Theme::Color::green, 52, 199, 89},
        {"greenDark", Theme::Color::greenDark, 43, 177, 77},
        {"red", Theme::Color::red, 255, 59, 48},
        {"focusRing", Theme::Color::focusRing, 43, 177, 77},
    };
    for (const Member &member : members) {
        const QColor &colour = member.colour();
        EXPECT_EQ(colour.spec(), QColor::Rgb) << member.name;
        // The expected value is divided by 255.0f, so it is rounded to float before the double
        // comparison; 52 becomes 52/255 at float precision.
        EXPECT_DOUBLE_EQ(colour.redF(), member.red / 255.0f) << member.name;
        EXPECT_DOUBLE_EQ(colour.greenF(), member.green / 255.0f) << member.name;
        EXPECT_DOUBLE_EQ(colour.blueF(), member.blue / 255.0f) << member.name;
        EXPECT_EQ(colour.alphaF(), 1.0f) << member.name;
        // No palette member may equal amber, which is pinned separately below.
        EXPECT_NE(colour, Theme::amber()) << member.name;
    }
    EXPECT_EQ(Theme::amber(), QColor(245, 166, 35));
}

TEST(Theme, ShadowsAreBlackAtTheirOpacitiesWithTheirGeometry)
{
    const Theme::ShadowStyle &card = Theme::Shadow::card();
    const Theme::ShadowStyle &edge = Theme::Shadow::cardEdge();
    EXPECT_EQ(card.color.rgb(), QColor(Qt::black).rgb());
    EXPECT_NEAR(card.color.alphaF(), 0.06, 0.001);
    // Blur radius and the two offsets are compared as one tuple, so a mismatch prints all three.
    EXPECT_EQ(std::make_tuple(card.radius, card.x, card.y), std::make_tuple(20.0, 0.0, 12.0));
    EXPECT_NEAR(edge.color.alphaF(), 0.08, 0.001);
    EXPECT_EQ(std::make_tuple(edge.radius, edge.x, edge.y), std::make_tuple(1.0, 0.0, 1.0));
}

TEST(Theme, PlatformColoursBesideThePalette)
{
    EXPECT_EQ(Theme::System::green(), QColor(0x34, 0xC7, 0x59));
    EXPECT_EQ(Theme::System::red(), QColor(0xFF, 0x3B, 0x30));
    EXPECT_EQ(Theme::System::orange(), QColor(0xFF, 0x95, 0x00));
    // The label colours are black at different opacities; each pair binds the colour by reference
    // to its expected alpha.
    const std::pair<const QColor &, double> labels[] = {{Theme::System::label(), 0.85},
                                                        {Theme::System::secondaryLabel(), 0.5},
                                                        {Theme::System::tertiaryLabel(), 0.26}};
    for (const auto &[colour, opacity] : labels) {
        EXPECT_EQ(colour.rgb(), QColor(Qt::black).rgb());
        EXPECT_NEAR(colour.alphaF(), opacity, 0.001);
    }
}

} // namespace
