/*
 * Joins a fixed prefix to an error's text in the chosen language. The exception overload turns the
 * error into text first, then reuses the string overload. For example, "failed: " and "Timed Out"
 * become "failed: timed out".
 */
#include "UI/Shared/FailureLine.h"

#include "Core/Concurrency/ErrorBase.h"
#include "Core/Utilities/OutsideText.h"

QString failureLine(AppLanguage language, const QString &englishPrefix, const QString &chinesePrefix,
                    const QString &description)
{
    return AppLanguages::text(language, englishPrefix + description.toLower(), chinesePrefix + description);
}

QString failureLine(AppLanguage language, const QString &englishPrefix, const QString &chinesePrefix,
                    const std::exception_ptr &error)
{
    // A service error's description carries the service's message whole.
    return failureLine(language, englishPrefix, chinesePrefix,
                       OutsideText::message(describeException(error)));
}
