/*
 * Checks that every ReferralTexts entry exists in both English and Chinese.
 */
#include "UI/Referral/ReferralTexts.h"

#include "UI/Fixtures/TextTableChecks.h"

TEST(ReferralTexts, EveryTextIsThereInBothLanguages)
{
    expectEveryTextInBothLanguages<ReferralTexts>();
}
