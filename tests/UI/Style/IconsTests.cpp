/*
 * Checks the icon table against the embedded icon font. Each entry's code point must be a glyph
 * the font has, and glyph() must map the entry's symbol to that single character. Names that
 * screens ask for must resolve, and unknown or empty names resolve to nothing.
 */
#include "UI/Style/Icons.h"

#include <QRawFont>

#include <gtest/gtest.h>

namespace {

TEST(Icons, EverySymbolIsAGlyphOfTheEmbeddedFont)
{
    const QRawFont font(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"), 24);
    ASSERT_TRUE(font.isValid());
    ASSERT_FALSE(Icons::table().empty());
    for (const Icons::Entry &entry : Icons::table()) {
        EXPECT_TRUE(font.supportsCharacter(QChar(entry.codepoint))) << entry.symbol;
        EXPECT_EQ(Icons::glyph(QLatin1String(entry.symbol)), QString(QChar(entry.codepoint))) << entry.symbol;
    }
    // These names are asked for elsewhere, so each must be in the table; the optional counts as
    // true only when it holds a glyph.
    for (const char *symbol : {"power", "xmark", "chevron.right", "arrow.triangle.2.circlepath",
                               "exclamationmark.triangle.fill", "bolt.horizontal.fill", "stop.fill"}) {
        EXPECT_TRUE(Icons::glyph(QLatin1String(symbol))) << symbol;
    }
}

TEST(Icons, UnknownNamesDrawNothing)
{
    EXPECT_EQ(Icons::glyph(QStringLiteral("no.such.symbol")), std::nullopt);
    EXPECT_EQ(Icons::glyph(QString()), std::nullopt);
    // The singleton form turns the missing case into an empty string instead of an empty optional.
    EXPECT_EQ(IconsSingleton::glyph(QStringLiteral("no.such.symbol")), QString());
}

} // namespace
