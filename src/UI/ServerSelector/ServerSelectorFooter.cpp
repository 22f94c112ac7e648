/*
 * Turns the controller's two optional notices and hasDone into the footer's message, symbol and
 * visibility. These are pure functions of their arguments, so the controller can recompute all
 * three after any change and compare them.
 */
#include "UI/ServerSelector/ServerSelectorFooter.h"

#include "UI/ServerSelector/ServerSelectorTexts.h"

namespace ServerSelector {

QString footerMessage(const std::optional<QString> &selectionNotice,
                      const std::optional<QString> &refreshNotice, AppLanguage language)
{
    if (selectionNotice) {
        return *selectionNotice;
    }
    if (refreshNotice) {
        return *refreshNotice;
    }
    // Language matters only in this fallback, because notices arrive already worded.
    return ServerSelectorTexts::footerDefault(language);
}

QString footerSymbol(const std::optional<QString> &selectionNotice)
{
    return selectionNotice ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("info.circle.fill");
}

bool footerShown(const std::optional<QString> &selectionNotice, const std::optional<QString> &refreshNotice,
                 bool hasDone)
{
    return selectionNotice || refreshNotice || hasDone;
}

} // namespace ServerSelector
