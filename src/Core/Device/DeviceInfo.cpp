#include "Core/Device/DeviceInfo.h"

#include "Core/Utilities/AppInfo.h"
#include "Platform/PlatformNames.h"
#include "Platform/SystemInfo.h"

#include <QSysInfo>

namespace {

// The processor the binary was built for, not the one it happens to run on.
QString buildArchitecture()
{
#if defined(__aarch64__)
    return QStringLiteral("arm64");
#elif defined(__x86_64__)
    return QStringLiteral("x86_64");
#else
    return QSysInfo::buildCpuArchitecture();
#endif
}

} // namespace

DeviceInfo DeviceInfo::current(const QString &id)
{
    const SystemInfo &system = SystemInfo::current();
    QString name = system.hostName();
    if (name.isEmpty()) {
        name = PlatformNames::thisComputerLower();
    }
    const SystemInfo::OSVersion os = system.osVersion();
    return DeviceInfo{
        id,
        name,
        PlatformNames::osName(),
        QStringLiteral("%1 %2.%3.%4").arg(PlatformNames::osName()).arg(os.major).arg(os.minor).arg(os.patch),
        buildArchitecture(),
        AppInfo::shortVersion(),
    };
}
