/*
 * Builds a server's latency key, treating the kinds hy2 and hysteria2, in any letter case, as
 * probed on port 443.
 */
#include "Core/Network/ServerPingKey.h"

#include "Core/Network/PingService.h"

QString serverPingKey(const ServerSummary &server)
{
    const QString kind = server.protocolKind.toLower();
    const bool hysteria = kind == QLatin1String("hy2") || kind == QLatin1String("hysteria2");
    return PingService::key(server.host, hysteria ? 443 : int(server.port));
}
