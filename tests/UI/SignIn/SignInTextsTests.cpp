/*
 * Checks that every sign-in text has a version in both languages.
 */
#include "UI/SignIn/SignInTexts.h"

#include "UI/Fixtures/TextTableChecks.h"

namespace {

TEST(SignInTexts, EveryTextIsThereInBothLanguages)
{
    expectEveryTextInBothLanguages<SignInTexts>();
}

} // namespace
