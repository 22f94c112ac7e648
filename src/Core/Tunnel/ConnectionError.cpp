/*
 * Turns a ConnectionError into text: userMessage() gives the English or Chinese sentence a person
 * sees, and description() gives the case name plus any detail for logs. Both work through switch
 * tables over the kind: texts() holds the sentence pair and caseName() the enumerator spelling, so
 * a new kind needs a case in each. For the six detail kinds the sentence is a prefix and the
 * detail is appended to it. The other kinds return a whole sentence and never show the detail.
 */
#include "Core/Tunnel/ConnectionError.h"

#include "Core/Utilities/OutsideText.h"
#include "Platform/PlatformNames.h"

namespace {

// A sentence in both languages; userMessage picks one of the two after resolving the language.
struct Texts
{
    QString english;
    QString chinese;
};

// For the detail cases: the prefixes; the English one ends in ". ", the Chinese one in "。".
Texts texts(ConnectionError::Kind kind)
{
    using K = ConnectionError::Kind;
    switch (kind) {
    case K::configDownloadFailed:
        return {QStringLiteral("couldn't fetch your config. "), QStringLiteral("无法获取你的配置。")};
    case K::invalidConfig:
        return {QStringLiteral("the config we got back wasn't valid. "),
                QStringLiteral("服务器返回的配置无效。")};
    case K::systemExtensionInstallFailed:
        return {PlatformNames::tunnelServiceStartFailed(), PlatformNames::tunnelServiceStartFailedChinese()};
    case K::processStartFailed:
        return {QStringLiteral("couldn't start the engine. "), QStringLiteral("无法启动连接引擎。")};
    case K::processExitedUnexpectedly:
        return {QStringLiteral("the engine quit unexpectedly. "), QStringLiteral("连接引擎意外退出。")};
    case K::unknown:
        return {QStringLiteral("something went wrong. "), QStringLiteral("出现了一些问题。")};
    case K::notAuthenticated:
        return {QStringLiteral("you need to sign in first."), QStringLiteral("请先登录。")};
    case K::subscriptionExpired:
        return {QStringLiteral("your subscription has expired."), QStringLiteral("你的订阅已过期。")};
    case K::deviceLimitReached:
        // Only the Chinese sentence has a %1, filled with the platform's name for this computer;
        // the English one has no placeholder.
        return {QStringLiteral("device limit reached. remove a device to add this one."),
                QStringLiteral("已达到设备数量上限。请移除一个设备后再添加%1。")
                    .arg(PlatformNames::thisComputerChinese())};
    case K::singBoxBinaryMissing:
        return {QStringLiteral("the engine is missing from the app bundle."),
                QStringLiteral("应用包里缺少连接引擎。")};
    case K::singBoxBinaryNotExecutable:
        return {QStringLiteral("the engine isn't executable. try reinstalling."),
                QStringLiteral("连接引擎无法执行。请尝试重新安装。")};
    case K::helperNotInstalled:
        // Both sentences put the operating system's name into %1.
        return {
            QStringLiteral("%1 needs the vpn profile to be installed. try connect again and allow the vpn "
                           "configuration.")
                .arg(PlatformNames::osName()),
            QStringLiteral("%1 需要安装 VPN 配置。请再次连接并允许 VPN 配置。").arg(PlatformNames::osName())};
    case K::helperPermissionDenied:
        return {QStringLiteral("permission denied. try again and allow the vpn configuration."),
                QStringLiteral("权限被拒绝。请重试并允许 VPN 配置。")};
    case K::helperCommunicationFailed:
        return {PlatformNames::tunnelServiceLost(), PlatformNames::tunnelServiceLostChinese()};
    case K::systemExtensionApprovalRequired:
        return {PlatformNames::tunnelServiceApprovalNeeded(),
                PlatformNames::tunnelServiceApprovalNeededChinese()};
    case K::tunPermissionFailed:
        return {QStringLiteral("%1 blocked the network tunnel.").arg(PlatformNames::osName()),
                QStringLiteral("%1 阻止了网络隧道。").arg(PlatformNames::osName())};
    case K::networkUnavailable:
        return {QStringLiteral("you're offline."), QStringLiteral("你当前处于离线状态。")};
    case K::serverUnreachable:
        return {QStringLiteral("couldn't reach the server."), QStringLiteral("无法连接到服务器。")};
    case K::tlsHandshakeFailed:
        return {QStringLiteral("secure handshake failed."), QStringLiteral("安全握手失败。")};
    case K::udpLikelyBlocked:
        return {QStringLiteral("udp looks blocked here. trying tcp fallback…"),
                QStringLiteral("这里的 UDP 似乎被阻止，正在尝试 TCP 备用线路…")};
    }
    // Reached only for a value outside the enumerators, such as a cast integer; both strings are
    // then empty, so userMessage returns an empty text or just the detail.
    return {};
}

// Gives each kind its enumerator spelling, so a log line reads the same as the factory that made
// the error.
QString caseName(ConnectionError::Kind kind)
{
    using K = ConnectionError::Kind;
    switch (kind) {
    case K::configDownloadFailed:
        return QStringLiteral("configDownloadFailed");
    case K::invalidConfig:
        return QStringLiteral("invalidConfig");
    case K::systemExtensionInstallFailed:
        return QStringLiteral("systemExtensionInstallFailed");
    case K::processStartFailed:
        return QStringLiteral("processStartFailed");
    case K::processExitedUnexpectedly:
        return QStringLiteral("processExitedUnexpectedly");
    case K::unknown:
        return QStringLiteral("unknown");
    case K::notAuthenticated:
        return QStringLiteral("notAuthenticated");
    case K::subscriptionExpired:
        return QStringLiteral("subscriptionExpired");
    case K::deviceLimitReached:
        return QStringLiteral("deviceLimitReached");
    case K::singBoxBinaryMissing:
        return QStringLiteral("singBoxBinaryMissing");
    case K::singBoxBinaryNotExecutable:
        return QStringLiteral("singBoxBinaryNotExecutable");
    case K::helperNotInstalled:
        return QStringLiteral("helperNotInstalled");
    case K::helperPermissionDenied:
        return QStringLiteral("helperPermissionDenied");
    case K::helperCommunicationFailed:
        return QStringLiteral("helperCommunicationFailed");
    case K::systemExtensionApprovalRequired:
        return QStringLiteral("systemExtensionApprovalRequired");
    case K::tunPermissionFailed:
        return QStringLiteral("tunPermissionFailed");
    case K::networkUnavailable:
        return QStringLiteral("networkUnavailable");
    case K::serverUnreachable:
        return QStringLiteral("serverUnreachable");
    case K::tlsHandshakeFailed:
        return QStringLiteral("tlsHandshakeFailed");
    case K::udpLikelyBlocked:
        return QStringLiteral("udpLikelyBlocked");
    }
    // Same out-of-range case as in texts(): the name comes back empty.
    return {};
}

} // namespace

// A kind without detail returns its full sentence. For a detail kind the detail first passes
// through OutsideText::message. In English the result is lowered and appended after the prefix, so
// processStartFailed whose detail comes back from OutsideText::message as "Exit 1" reads "couldn't
// start the engine. exit 1". A detail kind with an empty detail still takes this path and yields
// the bare prefix.
QString ConnectionError::userMessage(AppLanguage language) const
{
    const Texts t = texts(m_kind);
    // Any language that does not resolve to Chinese gets the English sentence.
    const bool chinese = AppLanguages::resolved(language) == AppLanguage::chinese;
    if (!hasDetail()) {
        return chinese ? t.chinese : t.english;
    }
    // The English copy is lower case throughout; the Chinese keeps the detail as it came.
    const QString detail = OutsideText::message(m_detail);
    // The Chinese prefix ends in a full-width stop, so nothing is inserted between it and the
    // detail.
    return chinese ? t.chinese + detail : t.english + detail.toLower();
}

// Example: processStartFailed("exit 1") gives processStartFailed("exit 1"), and notAuthenticated()
// gives notAuthenticated. The detail goes in raw, without OutsideText and without escaping, so any
// quote inside it shows as is.
QString ConnectionError::description() const
{
    if (!hasDetail()) {
        return caseName(m_kind);
    }
    // The two-argument arg() fills both markers in one pass, so a %1 or %2 inside the detail is
    // not substituted again.
    return QStringLiteral("%1(\"%2\")").arg(caseName(m_kind), m_detail);
}
