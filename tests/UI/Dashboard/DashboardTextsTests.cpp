/*
 * Checks that every DashboardTexts entry exists in both languages.
 */
#include "UI/Dashboard/DashboardTexts.h"

#include "UI/Fixtures/TextTableChecks.h"

TEST(DashboardTexts, EveryTextIsThereInBothLanguages)
{
    expectEveryTextInBothLanguages<DashboardTexts>();
}
