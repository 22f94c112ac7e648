/*
 * Builds the one context line a bug report carries. It holds the platform's name, the system's
 * major and minor numbers, and the application's short version and build; current() reads each of
 * these afresh on every call.
 */
#include "UI/BugReport/BugReportContext.h"

#include "Core/Utilities/AppInfo.h"
#include "Platform/PlatformNames.h"

namespace BugReportContext {

QString line(const SystemInfo::OSVersion &system, const QString &shortVersion, const QString &version)
{
    return PlatformNames::osName() + QLatin1Char(' ') + QString::number(system.major) + QLatin1Char('.') +
           QString::number(system.minor) + QStringLiteral(" · Quorvane ") + shortVersion +
           QStringLiteral(" (build ") + version + QLatin1Char(')');
}

QString current()
{
    // The same system numbers AppInfo::osVersion() reports.
    return line(SystemInfo::current().osVersion(), AppInfo::shortVersion(), AppInfo::version());
}

} // namespace BugReportContext
