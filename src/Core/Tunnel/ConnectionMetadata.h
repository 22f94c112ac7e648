#pragma once

#include <QString>

#include <chrono>

// The payload of a live connection.
struct ConnectionMetadata
{
    // When the tunnel was seen up, at full clock precision: two connections made a moment apart differ.
    std::chrono::system_clock::time_point connectedAt;
    QString routeLabel;
    QString serverLabel;

    bool operator==(const ConnectionMetadata &) const = default;

    // The captions every live connection shows, with the given time.
    static ConnectionMetadata make(std::chrono::system_clock::time_point connectedAt);
    // For the simulated tunnel: made once on first use, so every later use shows the same time.
    static const ConnectionMetadata &mock();
};
