#pragma once

#include "App/AppLanguage.h"
#include "Core/Tunnel/ConnectionError.h"
#include "Core/Tunnel/ConnectionMetadata.h"

#include <QMetaType>
#include <QString>

#include <variant>

// The connection's state as the connection controller publishes it. Equal when the case and the
// payload are equal, so a fresh connected value (a new time) is a change.
class ConnectionState
{
public:
    enum class Kind {
        connected,
        reconnecting,
        failed,
        loggedOut,
        idle,
        preparing,
        downloadingConfig,
        validatingConfig,
        helperRequired,
        connecting,
        disconnecting,
        disconnected,
    };

    // idle, the controller's initial state.
    ConnectionState() = default;

    static ConnectionState connected(const ConnectionMetadata &metadata)
    {
        return {Kind::connected, metadata};
    }
    static ConnectionState reconnecting(const QString &reason) { return {Kind::reconnecting, reason}; }
    static ConnectionState failed(const ConnectionError &error) { return {Kind::failed, error}; }
    static ConnectionState loggedOut() { return {Kind::loggedOut, {}}; }
    static ConnectionState idle() { return {Kind::idle, {}}; }
    static ConnectionState preparing() { return {Kind::preparing, {}}; }
    static ConnectionState downloadingConfig() { return {Kind::downloadingConfig, {}}; }
    static ConnectionState validatingConfig() { return {Kind::validatingConfig, {}}; }
    static ConnectionState helperRequired() { return {Kind::helperRequired, {}}; }
    static ConnectionState connecting() { return {Kind::connecting, {}}; }
    static ConnectionState disconnecting() { return {Kind::disconnecting, {}}; }
    static ConnectionState disconnected() { return {Kind::disconnected, {}}; }

    Kind kind() const { return m_kind; }
    // The payload of connected, reconnecting and failed; nullptr for every other case.
    const ConnectionMetadata *metadata() const { return std::get_if<ConnectionMetadata>(&m_payload); }
    const QString *reason() const { return std::get_if<QString>(&m_payload); }
    const ConnectionError *error() const { return std::get_if<ConnectionError>(&m_payload); }

    // The short status label; no payload ever appears in it.
    QString displayLabel(AppLanguage language) const;
    // A step of connecting, reconnecting or disconnecting is under way.
    bool isBusy() const;
    // A connect that failed while it waited for the system to approve the network extension.
    bool failedAwaitingApproval() const
    {
        const ConnectionError *failure = error();
        return failure && failure->kind() == ConnectionError::Kind::systemExtensionApprovalRequired;
    }

    bool operator==(const ConnectionState &other) const
    {
        return m_kind == other.m_kind && m_payload == other.m_payload;
    }

private:
    using Payload = std::variant<std::monostate, ConnectionMetadata, QString, ConnectionError>;
    ConnectionState(Kind kind, Payload payload) : m_kind(kind), m_payload(std::move(payload)) {}

    Kind m_kind = Kind::idle;
    Payload m_payload;
};

Q_DECLARE_METATYPE(ConnectionState)
