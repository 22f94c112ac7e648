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

// Instructions for the approval that the other platform's system extension needs: here the tunnel
// provider service and the system's authorisation prompt stand in for it.
inline QString tunnelApprovalTitle()
{
    return QStringLiteral("approve the tunnel service");
}
inline QString tunnelApprovalTitleChinese()
{
    return QStringLiteral("允许隧道服务");
}
inline QString tunnelApprovalSteps()
{
    return QStringLiteral("allow the tunnel service when Linux asks for authorization, then retry here.");
}
inline QString tunnelApprovalStepsChinese()
{
    return QStringLiteral("在 Linux 请求授权时允许隧道服务，然后回到这里重试。");
}
inline QString firstRunApprovals()
{
    return QStringLiteral("first run may ask for one Linux approval: the tunnel service's authorization.");
}
inline QString firstRunApprovalsChinese()
{
    return QStringLiteral("首次运行可能需要一个 Linux 批准：隧道服务授权。");
}
// The approval lives in a prompt, not in a settings pane that a button could open.
inline constexpr bool hasExtensionSettingsPane = false;

} // namespace PlatformNames
