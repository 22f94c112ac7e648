#pragma once

#include "App/AppLanguage.h"

#include <QString>

#include <exception>

// A failure shown in a message line: a fixed prefix and the error's description, the description
// lower-cased in English and kept as it is in Chinese.
QString failureLine(AppLanguage language, const QString &englishPrefix, const QString &chinesePrefix,
                    const QString &description);
// The same for a caught error, described as describeException() does.
QString failureLine(AppLanguage language, const QString &englishPrefix, const QString &chinesePrefix,
                    const std::exception_ptr &error);
