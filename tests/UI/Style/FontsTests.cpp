/*
 * Checks which embedded font files get registered for a given set of installed families.
 * Fonts::missingFrom returns the resource paths of the embedded files whose family is absent, and
 * it matches family names exactly.
 */
#include "UI/Style/Fonts.h"

#include <gtest/gtest.h>

TEST(Fonts, OnlyTheFamiliesTheSystemLacksAreRegisteredFromTheEmbeddedCopies)
{
    const QString inter = QStringLiteral(":/fonts/Inter-Regular.otf");
    const QString icons = QStringLiteral(":/fonts/MaterialIcons-Regular.ttf");

    // With nothing installed, all six files are missing. With the text family installed, only the
    // icon file is left, so the other five files belong to the text family, and the five left by
    // the near-miss name on the last check agree.
    const QStringList none = Fonts::missingFrom({});
    EXPECT_EQ(none.size(), 6);
    EXPECT_TRUE(none.contains(inter));
    EXPECT_TRUE(none.contains(icons));

    const QStringList withInter =
        Fonts::missingFrom({QStringLiteral("DejaVu Sans"), QStringLiteral("Inter")});
    EXPECT_EQ(withInter, QStringList{icons});

    EXPECT_TRUE(Fonts::missingFrom({QStringLiteral("Inter"), QStringLiteral("Material Icons")}).isEmpty());
    // A family of a similar name is not the same family.
    EXPECT_EQ(Fonts::missingFrom({QStringLiteral("Inter Display"), QStringLiteral("Material Icons")}).size(),
              5);
}
