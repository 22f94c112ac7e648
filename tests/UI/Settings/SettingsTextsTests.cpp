/*
 * Checks that every entry of SettingsTexts has both an English and a Chinese text.
 */
#include "UI/Settings/SettingsTexts.h"

#include "UI/Fixtures/TextTableChecks.h"

TEST(SettingsTexts, EveryTextIsThereInBothLanguages)
{
    expectEveryTextInBothLanguages<SettingsTexts>();
}
