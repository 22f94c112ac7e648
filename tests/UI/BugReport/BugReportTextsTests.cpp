/*
 * Runs the shared text-table check so that every bug report text has a value in both interface
 * languages.
 */
#include "UI/BugReport/BugReportTexts.h"

#include "UI/Fixtures/TextTableChecks.h"

TEST(BugReportTexts, EveryTextIsThereInBothLanguages)
{
    expectEveryTextInBothLanguages<BugReportTexts>();
}
