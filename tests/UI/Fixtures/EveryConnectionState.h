/*
 * Gives tests a value of every connection state to loop over, built from fixed arguments so
 * nothing depends on the current time or network.
 */
#pragma once

#include "Core/Tunnel/ConnectionState.h"

#include <array>
#include <chrono>

// One value of each case, in the cases' order.
inline std::array<ConnectionState, 12> everyConnectionState()
{
    // The connected case uses the clock's epoch, so its metadata is the same on every run.
    return {
        ConnectionState::connected(ConnectionMetadata::make(std::chrono::system_clock::time_point{})),
        ConnectionState::reconnecting(QStringLiteral("network changed")),
        ConnectionState::failed(ConnectionError::serverUnreachable()),
        ConnectionState::loggedOut(),
        ConnectionState::idle(),
        ConnectionState::preparing(),
        ConnectionState::downloadingConfig(),
        ConnectionState::validatingConfig(),
        ConnectionState::helperRequired(),
        ConnectionState::connecting(),
        ConnectionState::disconnecting(),
        ConnectionState::disconnected(),
    };
}
