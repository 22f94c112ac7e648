/*
 * Turns a StatusCardInput into the StatusCard the dashboard shows. statusCard picks the dot from
 * the connection state's kind, then fills at most one detail under the title: rows for a connected
 * state, the message for a state carrying an error, or a progress hint for another busy state. The
 * helpers in the anonymous namespace only format values and keep no state between calls.
 */
#include "UI/Dashboard/StatusCard.h"

#include "Core/Utilities/OutsideText.h"
#include "Platform/PlatformNames.h"
#include "UI/Shared/Formatting.h"

using namespace Qt::StringLiterals;

namespace {

using K = ConnectionState::Kind;

// Busy kinds not listed in the switch return an empty string, so the hint detail then shows no
// message.
QString progressHint(K kind, AppLanguage language, const QString &websiteHost)
{
    const auto t = [language](const QString &english, const QString &chinese) {
        return AppLanguages::text(language, english, chinese);
    };
    switch (kind) {
    case K::reconnecting:
        return t(u"network changed, reconnecting with the same route."_s,
                 u"网络已变化，正在使用相同线路重新连接。"_s);
    case K::preparing:
        return t(PlatformNames::firstRunApprovals(), PlatformNames::firstRunApprovalsChinese());
    case K::downloadingConfig:
        return t(u"fetching your latest route from "_s + websiteHost + u'.',
                 u"正在从 "_s + websiteHost + u" 获取最新线路。"_s);
    case K::validatingConfig:
        // The Chinese hint leaves out the OS name, so no arg is applied to it.
        return t(u"checking the tunnel config before %1 starts it."_s.arg(PlatformNames::osName()),
                 u"正在启动前检查隧道配置。"_s);
    case K::connecting:
        return t(u"starting the %1 tunnel. This can take a few seconds."_s.arg(PlatformNames::osName()),
                 u"正在启动 %1 隧道，可能需要几秒钟。"_s.arg(PlatformNames::osName()));
    case K::disconnecting:
        return t(u"stopping the tunnel and cleaning up routes."_s, u"正在停止隧道并清理路由。"_s);
    default:
        return {};
    }
}

// Idle, disconnected and logged-out states get the muted dot. Every kind not named here, such as
// connecting, gets a green dot at 0.6 opacity.
void applyDot(StatusCard &card, K kind)
{
    switch (kind) {
    case K::connected:
        card.dotTone = StatusCard::DotTone::green;
        return;
    case K::failed:
        card.dotTone = StatusCard::DotTone::red;
        return;
    case K::loggedOut:
    case K::idle:
    case K::disconnected:
        card.dotTone = StatusCard::DotTone::muted4;
        return;
    default:
        card.dotTone = StatusCard::DotTone::green;
        card.dotOpacity = 0.6;
        return;
    }
}

// No sample yet reads as measuring, and a failed probe reads as down. Otherwise the sample's
// latency is formatted.
QString pingValue(const std::optional<PingService::Sample> &sample, AppLanguage language)
{
    if (!sample) {
        return AppLanguages::text(language, u"measuring…"_s, u"测量中…"_s);
    }
    if (!sample->ok) {
        return AppLanguages::text(language, u"down"_s, u"不可用"_s);
    }
    return Formatting::latency(sample->latency);
}

// A negative count reads as zero before formatting, and the whole formatted text is lowered.
QString amount(qint64 bytes)
{
    return Formatting::byteCount(Formatting::nonNegative(bytes)).toLower();
}

// Route and server rows always come first, and without a chosen server both fall back to the
// localized "auto". Ping is added only with a chosen server, and rate and session only while the
// traffic figures are fresh, so the list holds two to five rows.
QList<StatusCardRow> connectedRows(const StatusCardInput &input)
{
    using R = StatusCardRow::Kind;
    const AppLanguage language = input.language;
    const QString automatic = AppLanguages::text(language, u"auto"_s, u"自动"_s);
    const std::optional<ServerSummary> chosen = input.servers.chosen();
    QList<StatusCardRow> rows{
        {R::route, AppLanguages::text(language, u"route"_s, u"线路"_s),
         chosen ? OutsideText::withoutBidiControls(chosen->protocolKind.toLower()) : automatic},
        {R::server, AppLanguages::text(language, u"server"_s, u"服务器"_s),
         input.servers.label(language).value_or(automatic)},
    };
    if (chosen) {
        rows.append({R::ping, AppLanguages::text(language, u"ping"_s, u"延迟"_s),
                     pingValue(input.pingSample, language)});
    }
    if (input.traffic.isFresh) {
        const TrafficFigures &t = input.traffic;
        rows.append({R::rate, AppLanguages::text(language, u"rate"_s, u"速率"_s),
                     u"↑ "_s + amount(t.rateUplinkBps) + u"/s   ↓ "_s + amount(t.rateDownlinkBps) + u"/s"_s});
        rows.append({R::session, AppLanguages::text(language, u"session"_s, u"本次"_s),
                     u"↑ "_s + amount(t.totalUplinkBytes) + u"   ↓ "_s + amount(t.totalDownlinkBytes)});
    }
    return rows;
}

} // namespace

// Wraps each row in a QVariant so QML can read the rows property as a list.
QVariantList StatusCard::rowList() const
{
    QVariantList list;
    for (const StatusCardRow &row : rows) {
        list.append(QVariant::fromValue(row));
    }
    return list;
}

StatusCard statusCard(const StatusCardInput &input)
{
    const K kind = input.connectionState.kind();
    StatusCard card;
    card.header = AppLanguages::text(input.language, u"status"_s, u"状态"_s);
    card.title = input.connectionState.displayLabel(input.language);
    applyDot(card, kind);
    if (kind == K::connected) {
        card.detail = StatusCard::Detail::connectedRows;
        card.rows = connectedRows(input);
        // The since row is valued once, at input.now. Without a last-connected time, showsSince
        // stays false.
        if (input.lastConnectedAt) {
            card.showsSince = true;
            card.since = {StatusCardRow::Kind::since,
                          AppLanguages::text(input.language, u"since"_s, u"已连接"_s),
                          Formatting::elapsed(*input.lastConnectedAt, input.now)};
        }
    } else if (const ConnectionError *error = input.connectionState.error()) {
        // An error wins over the busy check because this branch is tested first. A state with
        // neither keeps detail none and an empty message.
        card.detail = StatusCard::Detail::error;
        card.message = error->userMessage(input.language);
    } else if (input.connectionState.isBusy()) {
        card.detail = StatusCard::Detail::hint;
        card.message = progressHint(kind, input.language, input.websiteURL.host());
    }
    return card;
}
