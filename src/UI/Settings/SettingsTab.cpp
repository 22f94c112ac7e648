/*
 * Maps each settings tab to its stored raw string, its localised label and its icon symbol name,
 * and parses raw strings back into tabs.
 */
#include "UI/Settings/SettingsTab.h"

#include "Core/Utilities/RawValue.h"

namespace SettingsTabs {

QString rawValue(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::general:
        return QStringLiteral("general");
    case SettingsTab::advanced:
        return QStringLiteral("advanced");
    case SettingsTab::account:
        return QStringLiteral("account");
    case SettingsTab::billing:
        return QStringLiteral("billing");
    }
    // Reached only for a value outside the enumeration; every listed tab returns from the switch.
    return {};
}

std::optional<SettingsTab> fromRawValue(const QString &raw)
{
    // Parsing is driven by allCases and rawValue, so a new tab needs an entry in both before it
    // can be found.
    return caseForRawValue(allCases, raw, rawValue);
}

QString label(SettingsTab tab, AppLanguage language)
{
    switch (tab) {
    case SettingsTab::general:
        return AppLanguages::text(language, QStringLiteral("general"), QStringLiteral("通用"));
    case SettingsTab::advanced:
        return AppLanguages::text(language, QStringLiteral("advanced"), QStringLiteral("高级"));
    case SettingsTab::account:
        return AppLanguages::text(language, QStringLiteral("account"), QStringLiteral("账号"));
    case SettingsTab::billing:
        return AppLanguages::text(language, QStringLiteral("billing"), QStringLiteral("账单"));
    }
    return {};
}

QString icon(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::general:
        return QStringLiteral("gearshape");
    case SettingsTab::advanced:
        return QStringLiteral("slider.horizontal.3");
    case SettingsTab::account:
        return QStringLiteral("person.crop.circle");
    case SettingsTab::billing:
        return QStringLiteral("creditcard");
    }
    return {};
}

} // namespace SettingsTabs
