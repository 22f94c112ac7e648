/*
 * Tests ConnectionState and ConnectionError. Each state kind has an English label, a Chinese label
 * and a busy flag. Equality compares both the case and its payload, and the shared mock metadata
 * is built once. Error messages join a fixed prefix to an optional detail, and the detail is
 * lower-cased only in English. The last test installs a fake SystemInfo whose preferred language
 * is Chinese, checks that AppLanguage::system resolves to the Chinese texts, and then uninstalls
 * it.
 */
#include "Core/Tunnel/ConnectionState.h"

#include "Platform/SystemInfo.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using CS = ConnectionState;
using CE = ConnectionError;

namespace {

// Reports a single preferred language, "zh-Hans-CN", so that while it is installed as the current
// SystemInfo, AppLanguage::system picks the Chinese texts.
class ChineseSystem final : public SystemInfo
{
public:
    QStringList preferredLanguages() const override { return {QStringLiteral("zh-Hans-CN")}; }
};

TEST(ConnectionStateTest, LabelsInBothLanguagesIgnoreThePayloadAndBusyStates)
{
    // One row per state kind: the state, its label in each language, and whether it counts as
    // busy.
    struct Case
    {
        CS state;
        QString english, chinese;
        bool busy;
    };
    // Row order must follow the declaration order of the state kinds, because the loop checks each
    // kind against its row index. For example, idle is the fifth row, so its kind must cast to 4.
    const Case cases[] = {
        {CS::connected(ConnectionMetadata::mock()), "connected", "已连接", false},
        {CS::reconnecting("network changed"), "reconnecting…", "正在重新连接…", true},
        {CS::failed(CE::unknown("Boom")), "failed", "连接失败", false},
        {CS::loggedOut(), "signed out", "已退出", false},
        {CS::idle(), "disconnected", "未连接", false},
        {CS::preparing(), "getting ready…", "正在准备…", true},
        {CS::downloadingConfig(), "fetching config…", "正在获取配置…", true},
        {CS::validatingConfig(), "checking config…", "正在检查配置…", true},
        {CS::helperRequired(), "permission needed", "需要权限", false},
        {CS::connecting(), "connecting…", "正在连接…", true},
        {CS::disconnecting(), "disconnecting…", "正在断开…", true},
        {CS::disconnected(), "disconnected", "未连接", false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        // Inserting or reordering a kind in the enum without updating this table fails here first,
        // before any label is compared.
        EXPECT_EQ(int(c.state.kind()), int(i)) << "cases in their declared order";
        EXPECT_EQ(c.state.displayLabel(AppLanguage::english), c.english);
        EXPECT_EQ(c.state.displayLabel(AppLanguage::chinese), c.chinese);
        // Streaming the index names the failing row, since several rows share expectations such as
        // busy false.
        EXPECT_EQ(c.state.isBusy(), c.busy) << i;
    }
    // The ellipsis is the single character U+2026.
    EXPECT_TRUE(CS::connecting().displayLabel(AppLanguage::english).endsWith(QChar(0x2026)));
    // A default-constructed state equals idle. Idle and disconnected share the label
    // "disconnected" but are different kinds, as the next test checks.
    EXPECT_EQ(CS(), CS::idle());
}

TEST(ConnectionStateTest, EqualityComparesCaseAndPayloadExactly)
{
    const auto now = std::chrono::system_clock::now();
    // Same label, different case: equality goes by kind, not by text.
    EXPECT_NE(CS::idle(), CS::disconnected());
    EXPECT_NE(CS::reconnecting("network changed"), CS::reconnecting("system wake"));
    EXPECT_EQ(CS::reconnecting("system wake"), CS::reconnecting("system wake"));
    // Connections a nanosecond apart are different states.
    EXPECT_NE(CS::connected(ConnectionMetadata::make(now)),
              CS::connected(ConnectionMetadata::make(now + 1ns)));
    // Metadata built from the very same time point compares equal, so the difference above comes
    // only from the timestamp.
    EXPECT_EQ(CS::connected(ConnectionMetadata::make(now)), CS::connected(ConnectionMetadata::make(now)));
    // Same detail text but a different error case makes the states differ.
    EXPECT_NE(CS::failed(CE::unknown("x")), CS::failed(CE::invalidConfig("x")));
    EXPECT_NE(CS::failed(CE::unknown("x")), CS::failed(CE::unknown("y")));
    EXPECT_EQ(CS::failed(CE::networkUnavailable()), CS::failed(CE::networkUnavailable()));

    const CS failed = CS::failed(CE::processStartFailed("exit 1"));
    // error() hands back a pointer to the payload; ASSERT stops the test before a null pointer
    // would be dereferenced on the next line.
    ASSERT_NE(failed.error(), nullptr);
    EXPECT_EQ(*failed.error(), CE::processStartFailed("exit 1"));
    // A failed state carries an error but no metadata, so the other payload accessor returns null.
    EXPECT_EQ(failed.metadata(), nullptr);
    // reason() points at the text given to reconnecting, unchanged.
    EXPECT_EQ(*CS::reconnecting("system wake").reason(), "system wake");
}

TEST(ConnectionStateTest, MetadataCaptionsAndTheMockMadeOnce)
{
    const ConnectionMetadata &mock = ConnectionMetadata::mock();
    EXPECT_EQ(mock.routeLabel, "fastest route");
    EXPECT_EQ(mock.serverLabel, "best available");
    // The same address on every call shows that mock() returns a reference to one shared object
    // rather than building a new one.
    EXPECT_EQ(&ConnectionMetadata::mock(), &mock);
    EXPECT_EQ(ConnectionMetadata::mock(), mock);
}

TEST(ConnectionErrorTest, MessagesOfThePayloadFreeCases)
{
    struct Case
    {
        CE error;
        QString english, chinese;
    };
    // Cases that take no detail, so each message is the fixed sentence for its language and
    // nothing is appended.
    const Case cases[] = {
        {CE::notAuthenticated(), "you need to sign in first.", "请先登录。"},
        {CE::subscriptionExpired(), "your subscription has expired.", "你的订阅已过期。"},
        {CE::deviceLimitReached(), "device limit reached. remove a device to add this one.",
         "已达到设备数量上限。请移除一个设备后再添加这台电脑。"},
        {CE::singBoxBinaryMissing(), "the engine is missing from the app bundle.", "应用包里缺少连接引擎。"},
        {CE::singBoxBinaryNotExecutable(), "the engine isn't executable. try reinstalling.",
         "连接引擎无法执行。请尝试重新安装。"},
        {CE::helperNotInstalled(),
         "Linux needs the vpn profile to be installed. try connect again and allow the vpn configuration.",
         "Linux 需要安装 VPN 配置。请再次连接并允许 VPN 配置。"},
        {CE::helperPermissionDenied(), "permission denied. try again and allow the vpn configuration.",
         "权限被拒绝。请重试并允许 VPN 配置。"},
        {CE::helperCommunicationFailed(), "lost contact with the tunnel service.",
         "与隧道服务的连接已断开。"},
        {CE::systemExtensionApprovalRequired(),
         "allow the quorvane tunnel service when Linux asks, then try connect again.",
         "请在 Linux 请求授权时允许 quorvane 隧道服务，然后再次连接。"},
        {CE::tunPermissionFailed(), "Linux blocked the network tunnel.", "Linux 阻止了网络隧道。"},
        {CE::networkUnavailable(), "you're offline.", "你当前处于离线状态。"},
        {CE::serverUnreachable(), "couldn't reach the server.", "无法连接到服务器。"},
        {CE::tlsHandshakeFailed(), "secure handshake failed.", "安全握手失败。"},
        {CE::udpLikelyBlocked(), "udp looks blocked here. trying tcp fallback…",
         "这里的 UDP 似乎被阻止，正在尝试 TCP 备用线路…"},
    };
    for (const Case &c : cases) {
        // Every case in this table reports no detail, which is what keeps the message free of any
        // suffix.
        EXPECT_FALSE(c.error.hasDetail());
        EXPECT_EQ(c.error.userMessage(AppLanguage::english), c.english);
        EXPECT_EQ(c.error.userMessage(AppLanguage::chinese), c.chinese);
    }
}

TEST(ConnectionErrorTest, DetailMessagesLowerCaseOnlyInEnglish)
{
    struct Case
    {
        CE error;
        QString english, chinese;
    };
    // The English message is the prefix, a space, then the detail lower-cased ("HTTP 502" becomes
    // "http 502"). The Chinese message appends the detail unchanged, with no space.
    const Case cases[] = {
        {CE::configDownloadFailed("HTTP 502"), "couldn't fetch your config. http 502",
         "无法获取你的配置。HTTP 502"},
        {CE::invalidConfig("No Outbounds"), "the config we got back wasn't valid. no outbounds",
         "服务器返回的配置无效。No Outbounds"},
        {CE::systemExtensionInstallFailed("Denied"), "couldn't start the vpn tunnel service. denied",
         "无法启动 VPN 隧道服务。Denied"},
        {CE::processStartFailed("Tunnel Refused"), "couldn't start the engine. tunnel refused",
         "无法启动连接引擎。Tunnel Refused"},
        {CE::processExitedUnexpectedly("Signal 9"), "the engine quit unexpectedly. signal 9",
         "连接引擎意外退出。Signal 9"},
        // An empty detail leaves the bare prefix, trailing space included.
        {CE::unknown(""), "something went wrong. ", "出现了一些问题。"},
    };
    for (const Case &c : cases) {
        // Every case here, including the empty detail, reports hasDetail as true.
        EXPECT_TRUE(c.error.hasDetail());
        EXPECT_EQ(c.error.userMessage(AppLanguage::english), c.english);
        EXPECT_EQ(c.error.userMessage(AppLanguage::chinese), c.chinese);
    }
    // description() gives the case name, followed by the detail in quotes and parentheses when
    // there is one, or the bare name when there is none.
    EXPECT_EQ(CE::processStartFailed("Exit 1").description(), "processStartFailed(\"Exit 1\")");
    EXPECT_EQ(CE::tlsHandshakeFailed().description(), "tlsHandshakeFailed");
    try {
        // Thrown as a ConnectionError and caught through ErrorBase: description() still gives the
        // case name through the base reference.
        throw CE::serverUnreachable();
    } catch (const ErrorBase &error) {
        EXPECT_EQ(error.description(), "serverUnreachable");
    }
}

TEST(ConnectionErrorTest, SystemLanguageOnAChineseSystemPicksChineseTexts)
{
    ChineseSystem system;
    // setCurrent stores a pointer to this stack object. It is reset to nullptr at the end of the
    // test, before the object goes out of scope, so later tests fall back to the default.
    SystemInfo::setCurrent(&system);
    EXPECT_EQ(CS::preparing().displayLabel(AppLanguage::system), "正在准备…");
    EXPECT_EQ(CE::serverUnreachable().userMessage(AppLanguage::system), "无法连接到服务器。");
    // With a Chinese system, the detail is appended as given, with no space and no lower-casing.
    EXPECT_EQ(CE::unknown("X").userMessage(AppLanguage::system), "出现了一些问题。X");
    SystemInfo::setCurrent(nullptr);
}

} // namespace
