#pragma once

#include <QString>

// The one table of texts that name the operating system or its applications. The client's texts are
// written for one platform; on Linux these take the place of the other platform's names.
namespace PlatformNames {

// The system's name in texts and on the wire ("platform" of the device description).
inline QString osName()
{
    return QStringLiteral("Linux");
}
// The system's name in lower-case texts, such as the version line "linux 6.1.0".
inline QString osNameLower()
{
    return QStringLiteral("linux");
}
// The machine in lower-case English texts, such as the name of a device without a host name.
inline QString thisComputerLower()
{
    return QStringLiteral("this computer");
}
// "this computer" in Chinese texts that name the machine.
inline QString thisComputerChinese()
{
    return QStringLiteral("这台电脑");
}
// The desktop's settings application.
inline QString systemSettings()
{
    return QStringLiteral("System Settings");
}
inline QString systemSettingsChinese()
{
    return QStringLiteral("系统设置");
}

} // namespace PlatformNames
