/*
 * Gathers the diagnostics facts of one moment: the caller's state values plus the clock's wall
 * time, the app and OS versions, and the log's newest lines up to the report's limit, in the
 * struct's field order.
 */
#include "UI/Diagnostics/DiagnosticsInput.h"

#include "Core/Utilities/AppInfo.h"
#include "UI/Diagnostics/DiagnosticsReport.h"

DiagnosticsInput currentDiagnosticsInput(AppLanguage language, const Clock &clock, TunnelStatus tunnelStatus,
                                         ConnectionState connectionState,
                                         std::optional<SubscriptionFacts> subscription, const LogStore &log)
{
    return {language,
            clock.wallNow(),
            AppInfo::version(),
            AppInfo::osVersion(),
            tunnelStatus,
            std::move(connectionState),
            std::move(subscription),
            log.exportText(DiagnosticsReport::logLimit)};
}
