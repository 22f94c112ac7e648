#pragma once

#include "Core/API/APIModels.h"
#include "Core/Concurrency/Clock.h"
#include "Core/Network/PingService.h"

#include <QList>
#include <QStringView>

#include <optional>

// A server of the service's list with the prober's latest sample for its ping key, if there is one.
struct ServerWithSample
{
    ServerSummary server;
    std::optional<PingService::Sample> sample;

    bool operator==(const ServerWithSample &) const = default;
};

namespace ServerSelector {

// The rounded latency of a sample that exists and succeeded; a failed sample counts as none.
std::optional<qint64> usableMilliseconds(const std::optional<PingService::Sample> &sample);
// Compares by Unicode code points, whatever the locale (UTF-16 order would misplace characters beyond
// the Basic Multilingual Plane).
bool codePointLess(QStringView a, QStringView b);
// Whether a ranks strictly before b: usable samples first, then the smaller rounded latency, then the
// smaller sortOrder, then the smaller name.
bool ranksBefore(const ServerWithSample &a, const ServerWithSample &b);
// The servers in ranking order; servers that rank equal keep the service's order.
QList<ServerWithSample> rankedServers(QList<ServerWithSample> servers);

} // namespace ServerSelector
