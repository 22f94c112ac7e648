/*
 * Converts DashboardModal cases to and from the raw strings the views use to name the open pop-up.
 */
#include "App/DashboardModal.h"

#include "Core/Utilities/RawValue.h"

namespace DashboardModals {

QString rawValue(DashboardModal modal)
{
    switch (modal) {
    case DashboardModal::logs:
        return QStringLiteral("logs");
    case DashboardModal::diagnostics:
        return QStringLiteral("diagnostics");
    case DashboardModal::settings:
        return QStringLiteral("settings");
    case DashboardModal::servers:
        return QStringLiteral("servers");
    }
    // Reached only for a value outside the four listed cases.
    return {};
}

std::optional<DashboardModal> fromRawValue(const QString &raw)
{
    // Searches allCases for the case whose rawValue equals raw; no match gives nullopt.
    return caseForRawValue(allCases, raw, rawValue);
}

} // namespace DashboardModals
