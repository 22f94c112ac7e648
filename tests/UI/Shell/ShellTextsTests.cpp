/*
 * Checks that every ShellTexts entry has text in both languages.
 */
#include "UI/Shell/ShellTexts.h"

#include "UI/Fixtures/TextTableChecks.h"

namespace {

TEST(ShellTexts, EveryTextIsThereInBothLanguages)
{
    expectEveryTextInBothLanguages<ShellTexts>();
}

} // namespace
