/*
 * Checks statusCard, the function that turns a StatusCardInput into the status card's dot, title,
 * detail kind, hint message, rows and since timer. Inputs are built around a fixed instant, now.
 * connected() adds a connection that started an hour before it, so time-based values stay
 * reproducible. Table-driven cases cover every connection state, hint wording, the choice of
 * server for the route, server and ping rows, traffic formatting and the since timer. rowsOf
 * reduces a card to kind and value pairs, so whole row lists compare at once.
 */
#include "UI/Dashboard/StatusCard.h"

#include "UI/Fixtures/EveryConnectionState.h"

#include <gtest/gtest.h>

using namespace std::chrono;
using namespace std::chrono_literals;

namespace {

using R = StatusCardRow::Kind;
using Tone = StatusCard::DotTone;
using Detail = StatusCard::Detail;

// A fixed instant keeps since and ping values independent of the real clock.
const WallTime now = sys_days{2026y / 12 / 12} + 17h;

ServerSummary server(const char *name, const char *kind = "trojan", qint64 port = 8443)
{
    ServerSummary s;
    // The id is the lower-cased name, so servers with different names never share an id.
    s.id = QString::fromUtf8(name).toLower();
    s.name = QString::fromUtf8(name);
    s.protocolKind = QString::fromUtf8(kind);
    s.host = QStringLiteral("h.example");
    s.port = port;
    return s;
}

StatusCardInput connected(AppLanguage language = AppLanguage::english)
{
    StatusCardInput input;
    input.connectionState = ConnectionState::connected(ConnectionMetadata::make(now - 1h));
    input.language = language;
    input.now = now;
    return input;
}

std::vector<std::pair<R, std::string>> rowsOf(const StatusCard &card)
{
    std::vector<std::pair<R, std::string>> rows;
    for (const StatusCardRow &row : card.rows) {
        rows.emplace_back(row.kind, row.value.toStdString());
    }
    return rows;
}

// Matched by position with everyConnectionState(), so the order here must follow that list. The
// trailing comments name each entry.
TEST(StatusCardTest, DotTitleAndDetailFollowEveryState)
{
    const struct
    {
        Tone tone;
        double opacity;
        Detail detail;
    } expected[] = {
        {Tone::green, 1.0, Detail::connectedRows}, // connected
        {Tone::green, 0.6, Detail::hint},          // reconnecting
        {Tone::red, 1.0, Detail::error},           // failed
        {Tone::muted4, 1.0, Detail::none},         // loggedOut
        {Tone::muted4, 1.0, Detail::none},         // idle
        {Tone::green, 0.6, Detail::hint},          // preparing
        {Tone::green, 0.6, Detail::hint},          // downloadingConfig
        {Tone::green, 0.6, Detail::hint},          // validatingConfig
        {Tone::green, 0.6, Detail::none},          // helperRequired
        {Tone::green, 0.6, Detail::hint},          // connecting
        {Tone::green, 0.6, Detail::hint},          // disconnecting
        {Tone::muted4, 1.0, Detail::none},         // disconnected
    };
    const auto states = everyConnectionState();
    for (std::size_t i = 0; i < states.size(); ++i) {
        for (const AppLanguage language : {AppLanguage::english, AppLanguage::chinese}) {
            StatusCardInput input;
            input.connectionState = states[i];
            input.language = language;
            input.lastConnectedAt = now - 5s;
            // Fresh traffic and a known connection time are given in every state. Rows and since
            // must still appear only when connected (index 0).
            input.traffic.isFresh = true;
            input.now = now;
            const StatusCard card = statusCard(input);
            EXPECT_EQ(card.dotTone, expected[i].tone) << i;
            EXPECT_EQ(card.dotOpacity, expected[i].opacity) << i;
            EXPECT_EQ(card.detail, expected[i].detail) << i;
            EXPECT_EQ(card.title, states[i].displayLabel(language)) << i;
            EXPECT_EQ(card.detail == Detail::connectedRows, !card.rows.isEmpty()) << i;
            EXPECT_EQ(card.showsSince, i == 0) << i;
            // A hint or error message is present exactly when the detail is hint or error.
            EXPECT_EQ(card.message.isEmpty(),
                      card.detail == Detail::none || card.detail == Detail::connectedRows)
                << i;
        }
    }
}

TEST(StatusCardTest, FailureShowsTheErrorsOwnMessage)
{
    const ConnectionError error = ConnectionError::processStartFailed(QStringLiteral("exit 1"));
    StatusCardInput input;
    input.connectionState = ConnectionState::failed(error);
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::chinese}) {
        input.language = language;
        EXPECT_EQ(statusCard(input).message, error.userMessage(language));
    }
}

TEST(StatusCardTest, HintsNameThisSystemAndTheWebsiteHost)
{
    const struct
    {
        ConnectionState state;
        const char *english;
        const char *chinese;
    } cases[] = {
        {ConnectionState::reconnecting(QStringLiteral("wake")),
         "network changed, reconnecting with the same route.", "网络已变化，正在使用相同线路重新连接。"},
        {ConnectionState::downloadingConfig(), "fetching your latest route from quorvane.example.",
         "正在从 quorvane.example 获取最新线路。"},
        {ConnectionState::validatingConfig(), "checking the tunnel config before Linux starts it.",
         "正在启动前检查隧道配置。"},
        {ConnectionState::connecting(), "starting the Linux tunnel. This can take a few seconds.",
         "正在启动 Linux 隧道，可能需要几秒钟。"},
        {ConnectionState::disconnecting(), "stopping the tunnel and cleaning up routes.",
         "正在停止隧道并清理路由。"},
    };
    for (const auto &c : cases) {
        StatusCardInput input;
        input.connectionState = c.state;
        // The URL has a port, path and query, yet the hints show only its host.
        input.websiteURL = QUrl(QStringLiteral("https://quorvane.example:8443/account?x=1"));
        input.language = AppLanguage::english;
        EXPECT_EQ(statusCard(input).message.toStdString(), c.english);
        input.language = AppLanguage::chinese;
        EXPECT_EQ(statusCard(input).message.toStdString(), c.chinese);
    }
    StatusCardInput preparing;
    preparing.connectionState = ConnectionState::preparing();
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::chinese}) {
        preparing.language = language;
        const QString hint = statusCard(preparing).message;
        EXPECT_FALSE(hint.isEmpty());
        // The preparing hint's wording is not pinned here. It must exist in both languages and
        // avoid one vendor's name.
        EXPECT_FALSE(hint.contains(QStringLiteral("Apple")));
    }
}

TEST(StatusCardTest, RouteServerAndPingFollowTheChosenServer)
{
    const auto tokyo = server("Tokyo 2", "Hysteria2", 8443);
    const auto paris = server("Paris", "TROJAN");
    const auto picked = server("Oslo", "vless", 443);
    // 23500us rounds to "24 ms" and 23400us to "23 ms", so ping is shown as the nearest
    // millisecond, with halves rounded up.
    const PingService::Sample fast{23500us, now, true};
    const PingService::Sample slow{23400us, now, true};
    const PingService::Sample failed{2s, now, false};
    // The selected server is shown bare. Otherwise the active outbound server, then the
    // recommended one, is prefixed with "auto". The route is that server's protocol in lower case.
    // With no server both rows read auto and no ping row appears, even with a sample. Ping reads
    // measuring with no sample and down for a failed one.
    const struct
    {
        ServerChoice servers;
        std::optional<PingService::Sample> sample;
        AppLanguage language;
        std::vector<std::pair<R, std::string>> rows;
    } cases[] = {
        {{}, fast, AppLanguage::english, {{R::route, "auto"}, {R::server, "auto"}}},
        {{}, std::nullopt, AppLanguage::chinese, {{R::route, "自动"}, {R::server, "自动"}}},
        {{std::nullopt, paris, tokyo},
         std::nullopt,
         AppLanguage::english,
         {{R::route, "hysteria2"}, {R::server, "auto · Tokyo 2"}, {R::ping, "measuring…"}}},
        {{std::nullopt, paris, std::nullopt},
         fast,
         AppLanguage::english,
         {{R::route, "trojan"}, {R::server, "auto · Paris"}, {R::ping, "24 ms"}}},
        {{std::nullopt, paris, std::nullopt},
         slow,
         AppLanguage::chinese,
         {{R::route, "trojan"}, {R::server, "自动 · Paris"}, {R::ping, "23 ms"}}},
        {{picked, paris, tokyo},
         failed,
         AppLanguage::english,
         {{R::route, "vless"}, {R::server, "Oslo"}, {R::ping, "down"}}},
        {{picked, paris, tokyo},
         failed,
         AppLanguage::chinese,
         {{R::route, "vless"}, {R::server, "Oslo"}, {R::ping, "不可用"}}},
        {{picked, paris, tokyo},
         std::nullopt,
         AppLanguage::chinese,
         {{R::route, "vless"}, {R::server, "Oslo"}, {R::ping, "测量中…"}}},
    };
    for (const auto &c : cases) {
        StatusCardInput input = connected(c.language);
        input.servers = c.servers;
        input.pingSample = c.sample;
        EXPECT_EQ(rowsOf(statusCard(input)), c.rows);
    }
}

TEST(StatusCardTest, RowLabelsAreInTheCardsLanguage)
{
    StatusCardInput input = connected(AppLanguage::chinese);
    input.servers.selectedServer = server("Oslo");
    input.traffic.isFresh = true;
    input.lastConnectedAt = now;
    const StatusCard card = statusCard(input);
    QStringList labels;
    for (const StatusCardRow &row : card.rows) {
        labels << row.label;
    }
    EXPECT_EQ(labels, (QStringList{"线路", "服务器", "延迟", "速率", "本次"}));
    EXPECT_EQ(card.since.label, QStringLiteral("已连接"));
    EXPECT_EQ(card.header, QStringLiteral("状态"));
    EXPECT_EQ(statusCard(connected()).header, QStringLiteral("status"));
}

TEST(StatusCardTest, RateAndSessionShowOnlyWhileTrafficIsFresh)
{
    StatusCardInput input = connected();
    // Fields are freshness, upload and download rates, then upload and download totals. Stale
    // traffic hides both rows.
    input.traffic = {false, 2048, 1536 * 1024, 5LL << 30, 1};
    EXPECT_EQ(rowsOf(statusCard(input)),
              (std::vector<std::pair<R, std::string>>{{R::route, "auto"}, {R::server, "auto"}}));

    input.traffic.isFresh = true;
    const auto rows = rowsOf(statusCard(input));
    ASSERT_EQ(rows.size(), 4u);
    // 2048 bytes/s gives "2 kb/s" and 1536 × 1024 gives "1.5 mb/s". 5 << 30 bytes gives "5 gb",
    // and a single byte reads "1 byte".
    EXPECT_EQ(rows[2], std::make_pair(R::rate, std::string("↑ 2 kb/s   ↓ 1.5 mb/s")));
    EXPECT_EQ(rows[3], std::make_pair(R::session, std::string("↑ 5 gb   ↓ 1 byte")));

    input.traffic = {true, 0, 0, 0, 0};
    // A zero rate is spelled out in words, not printed as a digit.
    EXPECT_EQ(rowsOf(statusCard(input))[2].second, "↑ zero kb/s   ↓ zero kb/s");
}

TEST(StatusCardTest, SinceRowCountsFromTheLastConnectionOnlyWhenKnown)
{
    // Under an hour shows as m:ss, and from 3600s it becomes h:mm:ss. A connection time in the
    // future clamps to "0:00". No known time hides the row and leaves its value empty.
    const struct
    {
        std::optional<WallTime> lastConnectedAt;
        bool shows;
        const char *value;
    } cases[] = {
        {std::nullopt, false, ""},      {now - 59s, true, "0:59"}, {now - 3599s, true, "59:59"},
        {now - 3600s, true, "1:00:00"}, {now + 10s, true, "0:00"},
    };
    for (const auto &c : cases) {
        StatusCardInput input = connected();
        input.lastConnectedAt = c.lastConnectedAt;
        const StatusCard card = statusCard(input);
        EXPECT_EQ(card.showsSince, c.shows) << c.value;
        EXPECT_EQ(card.since.value.toStdString(), c.value);
        if (c.shows) {
            EXPECT_EQ(card.since.kind, R::since);
            EXPECT_EQ(card.since.label, QStringLiteral("since"));
        }
    }
}

TEST(StatusCardTest, RowsReachQmlAsAList)
{
    StatusCardInput input = connected();
    const StatusCard card = statusCard(input);
    // rowList wraps each row in a QVariant, one entry per row, keeping the order.
    const QVariantList rows = card.rowList();
    ASSERT_EQ(rows.size(), card.rows.size());
    EXPECT_EQ(rows[1].value<StatusCardRow>(), card.rows[1]);
}

} // namespace
