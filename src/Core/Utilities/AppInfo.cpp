/*
 * Reads the running build's version strings from the application's information dictionary, with a
 * fixed fallback for each missing entry, and describes the operating system from its own version
 * numbers.
 */
#include "Core/Utilities/AppInfo.h"

#include "Platform/InfoDictionary.h"
#include "Platform/PlatformNames.h"
#include "Platform/SystemInfo.h"

namespace AppInfo {

QString shortVersion()
{
    return InfoDictionary::string(QStringLiteral("CFBundleShortVersionString"))
        .value_or(QStringLiteral("0.6.8"));
}

QString version()
{
    const QString build =
        InfoDictionary::string(QStringLiteral("CFBundleVersion")).value_or(QStringLiteral("1"));
    // shortVersion() is read again here, not cached, and the build follows it in parentheses.
    return QStringLiteral("%1 (%2)").arg(shortVersion(), build);
}

QString osVersion()
{
    const SystemInfo::OSVersion v = SystemInfo::current().osVersion();
    return QStringLiteral("%1 %2.%3.%4")
        .arg(PlatformNames::osNameLower())
        .arg(v.major)
        .arg(v.minor)
        .arg(v.patch);
}

} // namespace AppInfo
