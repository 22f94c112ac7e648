#pragma once

#include "App/AppLanguage.h"

#include <QString>

#include <optional>

// The selector's footer panel: what it says, its symbol, and whether it is there at all.
namespace ServerSelector {

// The selection notice wins over the refresh notice; without either, the default hint.
QString footerMessage(const std::optional<QString> &selectionNotice,
                      const std::optional<QString> &refreshNotice, AppLanguage language);
// Follows the selection notice alone: "checkmark.circle.fill" while it is set, else "info.circle.fill".
QString footerSymbol(const std::optional<QString> &selectionNotice);
// Drawn while a notice is set or the owner offers a done button.
bool footerShown(const std::optional<QString> &selectionNotice, const std::optional<QString> &refreshNotice,
                 bool hasDone);

} // namespace ServerSelector
