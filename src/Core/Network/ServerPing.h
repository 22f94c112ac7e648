#pragma once

#include "Core/API/APIModels.h"
#include "Core/Network/PingService.h"

#include <QList>
#include <QString>

#include <vector>

// Where a server's latency is measured: its host and port, except that Hysteria 2 servers listen for
// UDP only, so their TCP probe goes to 443.
namespace ServerPing {

PingService::Target target(const ServerSummary &server);
// The key of the server's sample in the prober's samples.
QString key(const ServerSummary &server);
// One target per server, in list order.
std::vector<PingService::Target> targets(const QList<ServerSummary> &servers);

} // namespace ServerPing
