#pragma once

#include "App/AppLanguage.h"

#include <QString>

#include <array>
#include <optional>

// The tabs of the settings screen.
enum class SettingsTab { general, advanced, account, billing };

namespace SettingsTabs {

inline constexpr std::array allCases{SettingsTab::general, SettingsTab::advanced, SettingsTab::account,
                                     SettingsTab::billing};
// The order of the tab bar, which differs from the declaration order.
inline constexpr std::array barOrder{SettingsTab::general, SettingsTab::advanced, SettingsTab::billing,
                                     SettingsTab::account};

QString rawValue(SettingsTab tab);
std::optional<SettingsTab> fromRawValue(const QString &raw);
QString label(SettingsTab tab, AppLanguage language);
// The symbol name of the tab's icon, as the icon table knows it.
QString icon(SettingsTab tab);

} // namespace SettingsTabs
