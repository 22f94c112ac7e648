/*
 * Builds a localized failure message from a prefix and a description; the English form lowercases
 * the description, as in "export failed: disk full", while the Chinese keeps it as given.
 */
#include "UI/FailureLine.h"

#include "Core/Concurrency/ErrorBase.h"

QString failureLine(AppLanguage language, const QString &englishPrefix, const QString &chinesePrefix,
                    const QString &description)
{
    return AppLanguages::text(language, englishPrefix + description.toLower(), chinesePrefix + description);
}

QString failureLine(AppLanguage language, const QString &englishPrefix, const QString &chinesePrefix,
                    const std::exception_ptr &error)
{
    // An exception is first described by describeException and then formatted the same way.
    return failureLine(language, englishPrefix, chinesePrefix, describeException(error));
}
