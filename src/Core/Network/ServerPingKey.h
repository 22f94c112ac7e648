#pragma once

#include "Core/API/APIModels.h"

#include <QString>

// The key under which PingService keeps a server's latency, shared by everyone who starts the prober or
// reads its samples. Hysteria 2 servers are measured on port 443, whatever port the list gives.
QString serverPingKey(const ServerSummary &server);
