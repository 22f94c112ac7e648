/*
 * Builds this device's description from live system information, falling back to a generic
 * lower-case name when the host name is empty.
 */
#include "Core/Device/DeviceInfo.h"

#include "Core/Utilities/AppInfo.h"
#include "Platform/PlatformNames.h"
#include "Platform/SystemInfo.h"

DeviceInfo DeviceInfo::current(const QString &id)
{
    const SystemInfo &system = SystemInfo::current();
    QString name = system.hostName();
    if (name.isEmpty()) {
        name = PlatformNames::thisComputerLower();
    }
    const SystemInfo::OSVersion os = system.osVersion();
    // For major 14, minor 2 and patch 1, osVersion becomes the OS name followed by " 14.2.1".
    return DeviceInfo{
        id,
        name,
        PlatformNames::osName(),
        QStringLiteral("%1 %2.%3.%4").arg(PlatformNames::osName()).arg(os.major).arg(os.minor).arg(os.patch),
        PlatformNames::buildProcessor().wireName,
        AppInfo::shortVersion(),
    };
}
