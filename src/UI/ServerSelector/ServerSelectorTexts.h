#pragma once

#include "App/AppLanguage.h"

#include <QString>

// The fixed texts of the server selector, each in the given interface language.
namespace ServerSelectorTexts {

QString title(AppLanguage language);
QString emptyList(AppLanguage language);
// The refresh button's accessible name.
QString refresh(AppLanguage language);
QString refreshing(AppLanguage language);
QString refreshSucceeded(AppLanguage language);
QString refreshFailed(AppLanguage language);
QString selectionSaved(AppLanguage language);
QString footerDefault(AppLanguage language);
QString done(AppLanguage language);
QString autoTitle(AppLanguage language);
QString autoSubtitle(AppLanguage language);
QString recommended(AppLanguage language);
QString serverLoad(AppLanguage language);
QString pingDown(AppLanguage language);

} // namespace ServerSelectorTexts
