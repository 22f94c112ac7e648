/*
 * Checks that every diagnostics screen text exists in English and Chinese, with ideographs only in
 * the Chinese one.
 */
#include "UI/Diagnostics/DiagnosticsTexts.h"

#include "UI/Fixtures/TextTableChecks.h"

TEST(DiagnosticsTexts, EveryTextIsThereInBothLanguages)
{
    expectEveryTextInBothLanguages<DiagnosticsTexts>();
}
