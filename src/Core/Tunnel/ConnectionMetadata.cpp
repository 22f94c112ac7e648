/*
 * Builds connection payloads with fixed route and server captions; mock() stamps its value once,
 * with the wall-clock time of its first call.
 */
#include "Core/Tunnel/ConnectionMetadata.h"

#include "Core/Concurrency/Clock.h"

ConnectionMetadata ConnectionMetadata::make(std::chrono::system_clock::time_point connectedAt)
{
    return {connectedAt, QStringLiteral("fastest route"), QStringLiteral("best available")};
}

const ConnectionMetadata &ConnectionMetadata::mock()
{
    static const ConnectionMetadata value = make(Clock::system().wallNow());
    return value;
}
