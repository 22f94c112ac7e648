#pragma once

#include "Platform/SystemInfo.h"

#include <QString>

// The one line of context a bug report carries: the system version and the application version.
namespace BugReportContext {

// "Linux 6.1 · Quorvane 0.6.8 (build 0.6.8 (1))": the system's major and minor numbers only; version
// is AppInfo's, which already holds the short version and the build.
QString line(const SystemInfo::OSVersion &system, const QString &shortVersion, const QString &version);
// The line for the running system and build, read afresh.
QString current();

} // namespace BugReportContext
