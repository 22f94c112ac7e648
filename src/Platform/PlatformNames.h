#pragma once

#include <QString>
#include <QStringList>
#include <QSysInfo>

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
// The machine in lower-case English texts that speak to its owner, such as "before this report leaves
// your computer".
inline QString yourComputerLower()
{
    return QStringLiteral("your computer");
}
// "this computer" in Chinese texts that name the machine.
inline QString thisComputerChinese()
{
    return QStringLiteral("这台电脑");
}

// The error texts that name the other platform's system extension, its settings application or its
// engine build, each with the tunnel provider service in its place: the same length or shorter, in the
// words of the approval instructions below.
// A connection failure: the provider could not be brought up (the extension's install failed).
inline QString tunnelServiceStartFailed()
{
    return QStringLiteral("couldn't start the vpn tunnel service. ");
}
inline QString tunnelServiceStartFailedChinese()
{
    return QStringLiteral("无法启动 VPN 隧道服务。");
}
// A connection failure: the provider stopped answering.
inline QString tunnelServiceLost()
{
    return QStringLiteral("lost contact with the tunnel service.");
}
inline QString tunnelServiceLostChinese()
{
    return QStringLiteral("与隧道服务的连接已断开。");
}
// A connection failure: the provider waits for the user's authorization.
inline QString tunnelServiceApprovalNeeded()
{
    return QStringLiteral("allow the quorvane tunnel service when Linux asks, then try connect again.");
}
inline QString tunnelServiceApprovalNeededChinese()
{
    return QStringLiteral("请在 Linux 请求授权时允许 quorvane 隧道服务，然后再次连接。");
}
// The connect button's label in that state.
inline QString tunnelServiceApproveAction()
{
    return QStringLiteral("approve service");
}
inline QString tunnelServiceApproveActionChinese()
{
    return QStringLiteral("允许服务");
}
// The tunnel manager's own error descriptions (logged, and the detail of a failure).
inline QString tunnelServiceStartFailedDetail()
{
    return QStringLiteral("couldn't start vpn tunnel service: ");
}
inline QString tunnelServiceApprovalNeededDetail()
{
    return QStringLiteral("allow the vpn tunnel service when Linux asks, then try again");
}
// The profile was refused as invalid: a mismatch with the provider, not a signing fault.
inline QString invalidTunnelConfiguration()
{
    return QStringLiteral("the Linux VPN configuration is invalid \u2014 likely a version mismatch between "
                          "quorvane and its tunnel service");
}
// Where the tunnel engine runs, in the diagnostics: in the provider, not inside the client.
inline QString engineBuild()
{
    return QStringLiteral("tunnel service");
}
inline QString engineBuildChinese()
{
    return QStringLiteral("隧道服务");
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
// The first-run card's opening: how many approvals the system asks for the first time.
inline QString firstRunApprovalsIntro()
{
    return QStringLiteral(
        "quorvane is a real device VPN, so Linux asks for one approval the first time. After "
        "that, connect is just a button.");
}
inline QString firstRunApprovalsIntroChinese()
{
    return QStringLiteral(
        "quorvane 是真正的整机 VPN，所以 Linux 首次会要求一次批准。之后连接就是点一下按钮。");
}
// The first-run card's step for that approval, under tunnelApprovalTitle().
inline QString tunnelApprovalFirstRunDetail()
{
    return QStringLiteral("Linux asks for authorization the first time quorvane starts the tunnel service. "
                          "Authenticate to allow it.");
}
inline QString tunnelApprovalFirstRunDetailChinese()
{
    return QStringLiteral("quorvane 首次启动隧道服务时，Linux 会请求授权。请验证身份以允许。");
}
// The approval card shown after a connect that waited for that approval: why, then what to do.
inline QString tunnelApprovalReason()
{
    return QStringLiteral(
        "quorvane asked Linux to start the tunnel service, which needs your authorization first.");
}
inline QString tunnelApprovalReasonChinese()
{
    return QStringLiteral("quorvane 已请求 Linux 启动隧道服务，这需要你先授权。");
}
inline QStringList tunnelApprovalInstructions()
{
    return {QStringLiteral("when Linux asks for authorization, authenticate to allow the tunnel service."),
            QStringLiteral("if no prompt is open, choose retry to ask again.")};
}
inline QStringList tunnelApprovalInstructionsChinese()
{
    return {QStringLiteral("Linux 请求授权时，请验证身份以允许隧道服务。"),
            QStringLiteral("如果没有弹出提示，请点击“重试”再次请求。")};
}
// The approval is given in the prompt that a retry raises, so the button only retries.
inline QString tunnelApprovalRetry()
{
    return QStringLiteral("retry");
}
inline QString tunnelApprovalRetryChinese()
{
    return QStringLiteral("重试");
}

// The processor the program was built for (not the one it happens to run on), under its two names.
struct BuildProcessor
{
    // In the device description sent to the service: "x86_64", "arm64".
    QString wireName;
    // In the diagnostics: the common name and, in brackets, the compiler's.
    QString diagnosticsName;
};
inline BuildProcessor buildProcessor()
{
#if defined(__x86_64__)
    return {QStringLiteral("x86_64"), QStringLiteral("x86-64 (x86_64)")};
#elif defined(__aarch64__)
    return {QStringLiteral("arm64"), QStringLiteral("arm64 (aarch64)")};
#else
    return {QSysInfo::buildCpuArchitecture(), QSysInfo::buildCpuArchitecture()};
#endif
}

} // namespace PlatformNames
