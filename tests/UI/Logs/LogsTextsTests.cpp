/*
 * Checks that every logs screen text exists in both languages, the English without ideographs and
 * the Chinese with them.
 */
#include "UI/Logs/LogsTexts.h"

#include "UI/Fixtures/TextTableChecks.h"

TEST(LogsTexts, EveryTextIsThereInBothLanguages)
{
    expectEveryTextInBothLanguages<LogsTexts>();
}
