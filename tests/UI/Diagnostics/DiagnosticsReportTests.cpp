/*
 * Tests DiagnosticsReport. build turns a DiagnosticsInput into the plain-text report, sections
 * gives the same facts as titled rows for the screen, and tunnelStatusLabel and redactionNote each
 * return one string. Every input comes from one helper with a fixed time, fixed versions and a
 * connected tunnel, varied only in language, subscription facts, connection state and log text.
 * The text report keeps English keys and the "of" joiner in its state rows in both languages,
 * translating only titles and values, while the screen sections translate labels and join devices
 * with a slash. The log test feeds a LogStore on a VirtualClock to check that only the newest
 * lines appear and nothing secret-looking sits outside them.
 */
#include "UI/Diagnostics/DiagnosticsReport.h"

#include "Core/Logs/LogStore.h"
#include "Core/Utilities/DateFormat.h"
#include "support/VirtualClock.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

#if defined(__x86_64__)
// The expected architecture line pairs a display name with the compiler's name for the target.
// Other targets expect QSysInfo's build value alone.
const QString architecture = QStringLiteral("x86-64 (x86_64)");
#elif defined(__aarch64__)
const QString architecture = QStringLiteral("arm64 (aarch64)");
#else
const QString architecture = QSysInfo::buildCpuArchitecture();
#endif

SubscriptionFacts subscription()
{
    // The facts come already formatted, and the report copies the expiry and usage strings as
    // given. The last two values are 3 registered devices of a 5-device limit.
    return {QStringLiteral("Pro"), true, QStringLiteral("Feb 3, 2026"), QStringLiteral("1.5 GB"), 3, 5};
}

DiagnosticsInput input(AppLanguage language, std::optional<SubscriptionFacts> facts, ConnectionState state,
                       QString logs)
{
    DiagnosticsInput in;
    in.language = language;
    // The report prints this to the second, as 08:15:02Z, dropping the .347.
    in.generatedAt = *parseRfc3339(QStringLiteral("2025-01-31T08:15:02.347Z"));
    in.appVersion = QStringLiteral("0.6.8 (1)");
    in.osVersion = QStringLiteral("linux 6.1.0");
    in.tunnelStatus = TunnelStatus::connected;
    in.connectionState = std::move(state);
    in.subscription = std::move(facts);
    in.recentLogs = std::move(logs);
    return in;
}

TEST(DiagnosticsReportTest, LinesInOrderWithAndWithoutSubscriptionInBothLanguages)
{
    const ConnectionState connected = ConnectionState::connected(ConnectionMetadata::make({}));
    struct Case
    {
        const char *name;
        DiagnosticsInput input;
        QStringList expected;
    };
    const QString logLine = QStringLiteral("2025-01-31T08:15:00.000Z [info] [app] hello");
    // Lines 1 to 13, up to the state heading.
    const auto head = [](const QString &title, const QString &generated, const QString &engine,
                         const QString &tunnel) {
        // Lines shared by every case: the title, generated time, app and engine sections and the
        // state heading, with an empty line after each section. Only the title, generated label,
        // engine value and tunnel label change with language.
        return QStringList{title,
                           generated + "2025-01-31T08:15:02Z",
                           "",
                           "## app",
                           "version: 0.6.8 (1)",
                           "linux: linux 6.1.0",
                           "architecture: " + architecture,
                           "",
                           "## engine",
                           "sing-box: " + engine,
                           "tunnel: " + tunnel,
                           "",
                           "## state"};
    };
    const QString logsHeading = QStringLiteral("## logs (last 200, redacted)");
    // With no subscription the state part has only the connection row, and an empty log still
    // leaves an empty last line after the logs heading.
    const Case cases[] = {
        {"english, connected, subscribed", input(AppLanguage::english, subscription(), connected, logLine),
         head("# quorvane diagnostics", "generated: ", "tunnel service", "loaded · connected")
             << "connection: connected"
             << "subscription: active"
             << "expires: Feb 3, 2026"
             << "data used: 1.5 GB"
             << "devices: 3 of 5"
             << "" << logsHeading << logLine},
        {"chinese, idle, no subscription, empty log",
         input(AppLanguage::chinese, std::nullopt, ConnectionState::idle(), QString()),
         head("# quorvane 诊断", "生成时间：", "隧道服务", "已加载 · 已连接") << "connection: 未连接"
                                                                              << "" << logsHeading << ""},
        {"chinese, expired subscription keeps English keys and joiner",
         input(AppLanguage::chinese, SubscriptionFacts{"Pro", false, "2026年2月3日", "0 bytes", 3, 5},
               connected, logLine),
         head("# quorvane 诊断", "生成时间：", "隧道服务", "已加载 · 已连接")
             << "connection: 已连接"
             << "subscription: 已过期"
             << "expires: 2026年2月3日"
             << "data used: 0 bytes"
             << "devices: 3 of 5"
             << "" << logsHeading << logLine},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Lines are joined with single newlines, with no newline at the end.
        EXPECT_EQ(DiagnosticsReport::build(c.input), c.expected.join(QLatin1Char('\n')));
    }
}

TEST(DiagnosticsReportTest, CarriesTheNewestTwoHundredLogLinesAndNoSecret)
{
    VirtualClock clock;
    LogStore store(LogStore::defaultCapacity, clock);
    // 350 lines numbered 0 to 349, more than the report's limit of 200.
    for (int i = 0; i < 350; ++i) {
        store.append(LogLine::make(LogLine::Source::app, LogLine::Level::info, QString::number(i), clock));
    }
    // The export is read only after the store's flushDelay has passed on the test clock.
    clock.advance(LogStore::flushDelay);
    const QString report =
        DiagnosticsReport::build(input(AppLanguage::english, subscription(), ConnectionState::idle(),
                                       store.exportText(DiagnosticsReport::logLimit)));
    const QString logs = report.section(QStringLiteral("## logs (last 200, redacted)\n"), 1);
    const QStringList lines = logs.split(QLatin1Char('\n'));
    // The newest 200 of 350 lines are numbers 150 to 349. The exact count also shows that nothing
    // follows the last log line.
    ASSERT_EQ(lines.size(), 200);
    EXPECT_TRUE(lines.first().endsWith(QStringLiteral("[app] 150")));
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("[app] 349")));

    // Nothing identifying beyond the log lines, which are redacted before they are stored.
    const QString facts = report.section(QStringLiteral("## logs"), 0, 0);
    // Everything before the logs heading must hold no UUID-like run of 8 and 4 hex digits, and no
    // "token" or "secret" in any case.
    EXPECT_FALSE(facts.contains(QRegularExpression(QStringLiteral("[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-"))));
    EXPECT_FALSE(facts.contains(QStringLiteral("token"), Qt::CaseInsensitive));
    EXPECT_FALSE(facts.contains(QStringLiteral("secret"), Qt::CaseInsensitive));
}

TEST(DiagnosticsReportTest, TunnelStatusLabels)
{
    // Reasserting shows as connecting, and values outside the enum, here 6 and -1, fall back to
    // unknown.
    const struct
    {
        TunnelStatus status;
        const char *english;
        const char *chinese;
    } cases[] = {
        {TunnelStatus::invalid, "not loaded", "未加载"},
        {TunnelStatus::disconnected, "loaded · idle", "已加载 · 空闲"},
        {TunnelStatus::connecting, "loaded · connecting", "已加载 · 正在连接"},
        {TunnelStatus::connected, "loaded · connected", "已加载 · 已连接"},
        {TunnelStatus::reasserting, "loaded · connecting", "已加载 · 正在连接"},
        {TunnelStatus::disconnecting, "loaded · disconnecting", "已加载 · 正在断开"},
        {TunnelStatus(6), "unknown", "未知"},
        {TunnelStatus(-1), "unknown", "未知"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(DiagnosticsReport::tunnelStatusLabel(c.status, AppLanguage::english),
                  QString::fromUtf8(c.english));
        EXPECT_EQ(DiagnosticsReport::tunnelStatusLabel(c.status, AppLanguage::chinese),
                  QString::fromUtf8(c.chinese));
    }
}

TEST(DiagnosticsReportTest, ScreenSectionsFollowTheLanguage)
{
    using Rows = QList<LabeledValue>;
    const auto english = DiagnosticsReport::sections(
        input(AppLanguage::english, subscription(), ConnectionState::idle(), QString()));
    ASSERT_EQ(english.size(), 3);
    // The screen rows carry the same facts as the text report, in the same order, but with no
    // generated time and no logs.
    EXPECT_EQ(english[0], (DiagnosticsReport::Section{"app", Rows{{"version", "0.6.8 (1)"},
                                                                  {"linux", "linux 6.1.0"},
                                                                  {"architecture", architecture}}}));
    EXPECT_EQ(english[1], (DiagnosticsReport::Section{"engine", Rows{{"sing-box", "tunnel service"},
                                                                     {"tunnel", "loaded · connected"}}}));
    EXPECT_EQ(english[2], (DiagnosticsReport::Section{"state", Rows{{"connection", "disconnected"},
                                                                    {"subscription", "active"},
                                                                    {"expires", "Feb 3, 2026"},
                                                                    {"data used", "1.5 GB"},
                                                                    {"devices", "3 of 5"}}}));

    const auto chinese = DiagnosticsReport::sections(
        input(AppLanguage::chinese, subscription(), ConnectionState::idle(), QString()));
    EXPECT_EQ(chinese[0].title, "应用");
    // The linux label stays as it is in Chinese, while the section title is translated.
    EXPECT_EQ(chinese[0].rows[1], (LabeledValue{"linux", "linux 6.1.0"}));
    EXPECT_EQ(chinese[1].title, "引擎");
    EXPECT_EQ(chinese[1].rows[0], (LabeledValue{"sing-box", "隧道服务"}));
    // Preformatted values such as the expiry pass through unchanged, and devices join with a
    // slash.
    EXPECT_EQ(chinese[2], (DiagnosticsReport::Section{"状态", Rows{{"连接", "未连接"},
                                                                   {"订阅", "有效"},
                                                                   {"到期", "Feb 3, 2026"},
                                                                   {"已用流量", "1.5 GB"},
                                                                   {"设备", "3 / 5"}}}));

    for (const AppLanguage language : {AppLanguage::english, AppLanguage::chinese}) {
        const auto none =
            DiagnosticsReport::sections(input(language, std::nullopt, ConnectionState::idle(), QString()));
        // Without a subscription, the state section has the connection row and one subscription
        // row whose value is "unknown" in the chosen language.
        EXPECT_EQ(none[2].rows.size(), 2);
        EXPECT_EQ(none[2].rows[1].value, AppLanguages::text(language, "unknown", "未知"));
    }
}

TEST(DiagnosticsReportTest, RedactionNoteNamesThisComputer)
{
    // Exact text in each language, so any change of wording shows up here.
    EXPECT_EQ(
        DiagnosticsReport::redactionNote(AppLanguage::english),
        "secrets are redacted before this report leaves your computer. tokens, passwords, uuids, and full "
        "configs are never included.");
    EXPECT_EQ(DiagnosticsReport::redactionNote(AppLanguage::chinese),
              "报告离开这台电脑前会先脱敏。令牌、密码、UUID 和完整配置都不会包含在内。");
}

} // namespace
