#pragma once

#include "App/AppLanguage.h"
#include "Core/Network/PingService.h"
#include "Core/Tunnel/ConnectionState.h"
#include "Core/Utilities/DateFormat.h"
#include "UI/Dashboard/ServerChoice.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>

#include <optional>

// The traffic poller's published figures.
struct TrafficFigures
{
    bool isFresh = false;
    qint64 rateUplinkBps = 0;
    qint64 rateDownlinkBps = 0;
    qint64 totalUplinkBytes = 0;
    qint64 totalDownlinkBytes = 0;

    bool operator==(const TrafficFigures &) const = default;
};

// Everything the status card shows, as plain values.
struct StatusCardInput
{
    ConnectionState connectionState;
    // Where the "since" row counts from.
    std::optional<WallTime> lastConnectedAt;
    ServerChoice servers;
    // May be system.
    AppLanguage language = AppLanguage::system;
    // The prober's sample under ServerPing::key(servers.chosen()), when there is one.
    std::optional<PingService::Sample> pingSample;
    TrafficFigures traffic;
    // The service's web site; its bare host is named while the configuration downloads.
    QUrl websiteURL{};
    WallTime now;
};

// One label and value line of the connected card.
class StatusCardRow
{
    Q_GADGET
    Q_PROPERTY(Kind kind MEMBER kind)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString value MEMBER value)

public:
    enum class Kind { route, server, ping, rate, session, since };
    Q_ENUM(Kind)

    Kind kind = Kind::route;
    QString label{};
    QString value{};

    bool operator==(const StatusCardRow &) const = default;
};

class StatusCard
{
    Q_GADGET
    Q_PROPERTY(QString header MEMBER header)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(DotTone dotTone MEMBER dotTone)
    Q_PROPERTY(double dotOpacity MEMBER dotOpacity)
    Q_PROPERTY(Detail detail MEMBER detail)
    Q_PROPERTY(QString message MEMBER message)
    Q_PROPERTY(QVariantList rows READ rowList)
    Q_PROPERTY(bool showsSince MEMBER showsSince)
    Q_PROPERTY(StatusCardRow since MEMBER since)

public:
    // Palette colours of the status dot.
    enum class DotTone { green, red, muted4 };
    Q_ENUM(DotTone)
    // What stands under the title.
    enum class Detail { none, connectedRows, error, hint };
    Q_ENUM(Detail)

    QString header{};
    QString title{};
    DotTone dotTone = DotTone::muted4;
    double dotOpacity = 1.0;
    Detail detail = Detail::none;
    // The failure's message or the progress hint.
    QString message{};
    // Route, server, ping (with a chosen server), rate and session (while traffic is fresh).
    QList<StatusCardRow> rows{};
    // The "since" row, valued at `now`; a view ticking once a second revalues it with
    // Formatting::elapsed(lastConnectedAt, tick).
    bool showsSince = false;
    StatusCardRow since{};

    bool operator==(const StatusCard &) const = default;

    QVariantList rowList() const;
};

StatusCard statusCard(const StatusCardInput &input);
