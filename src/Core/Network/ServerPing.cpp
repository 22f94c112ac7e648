/*
 * Maps each server summary to the host and port its latency is probed on, and builds the sample
 * key from that same target, so a key and its probe always agree.
 */
#include "Core/Network/ServerPing.h"

namespace ServerPing {

namespace {
constexpr int hysteriaProbePort = 443;
}

PingService::Target target(const ServerSummary &server)
{
    // A protocol kind that isHysteria2 accepts replaces the listed port with 443.
    return {server.host,
            ServerSummary::isHysteria2(server.protocolKind) ? hysteriaProbePort : int(server.port)};
}

QString key(const ServerSummary &server)
{
    const auto [host, port] = target(server);
    return PingService::key(host, port);
}

std::vector<PingService::Target> targets(const QList<ServerSummary> &servers)
{
    std::vector<PingService::Target> out;
    out.reserve(std::size_t(servers.size()));
    for (const ServerSummary &server : servers) {
        out.push_back(target(server));
    }
    return out;
}

} // namespace ServerPing
