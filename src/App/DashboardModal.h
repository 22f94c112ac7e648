#pragma once

#include <QString>

#include <array>
#include <optional>

// Which dashboard pop-up is open. No pop-up is an absent value, never a case of its own.
enum class DashboardModal { logs, diagnostics, settings, servers };

namespace DashboardModals {

inline constexpr std::array allCases{DashboardModal::logs, DashboardModal::diagnostics,
                                     DashboardModal::settings, DashboardModal::servers};

QString rawValue(DashboardModal modal);
// Exact, case-sensitive match.
std::optional<DashboardModal> fromRawValue(const QString &raw);

} // namespace DashboardModals
