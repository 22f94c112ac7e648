#pragma once

#include "App/AppLanguage.h"

#include <QString>

// One interface text from its English and Simplified Chinese forms, for the given language setting.
inline QString localized(AppLanguage language, const char16_t *english, const char16_t *chinese)
{
    return AppLanguages::text(language, QString::fromUtf16(english), QString::fromUtf16(chinese));
}
