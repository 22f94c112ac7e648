#pragma once

#include <QString>

// The message-bus interface of the tunnel provider, the privileged service that runs the tunnel engine.
// The client calls it; the provider (and the development stand-in in tools/) implements it.
//
// Bus name "com.quorvane.client.tunnel", object "/com/quorvane/client/tunnel",
// interface "com.quorvane.client.tunnel.Provider":
//
//   Activate(s providerIdentifier) -> s answer
//       "completed" or "completesAfterRestart". A polkit refusal that the user could lift
//       (org.freedesktop.PolicyKit1.Error.NotAuthorized, or ApprovalRequired below) means the user
//       must approve first; any other error means activation failed.
//   Start(s profileIdentifier, a{sv} options)
//       Returns once the start is accepted; an error reply refuses it. Options: "serverAddress" (s),
//       "includeAllNetworks" (b), "excludeLocalNetworks" (b), "providerConfiguration" (a{sv} whose
//       values are ay, s or b, as the profile holds them).
//   Stop(s profileIdentifier)
//   Status(s profileIdentifier) -> i status
//       0 invalid, 1 disconnected, 2 connecting, 3 connected, 4 reasserting, 5 disconnecting.
//   LastDisconnectError(s profileIdentifier) -> (b present, s domain, i code, s description)
//   signal StatusChanged(s profileIdentifier, i status)
//
// Errors the provider itself replies with are named below its interface's "Error." prefix.
//
// The provider names the tunnel's network device "quorvane0": the client's network-path monitor
// (PathSource.h) ignores changes of that device alone, which are the tunnel's own and not a change of
// the way out.
namespace LinuxTunnelProviderBus {

inline const QString serviceName = QStringLiteral("com.quorvane.client.tunnel");
inline const QString objectPath = QStringLiteral("/com/quorvane/client/tunnel");
inline const QString interfaceName = QStringLiteral("com.quorvane.client.tunnel.Provider");

inline const QString activateMethod = QStringLiteral("Activate");
inline const QString startMethod = QStringLiteral("Start");
inline const QString stopMethod = QStringLiteral("Stop");
inline const QString statusMethod = QStringLiteral("Status");
inline const QString lastDisconnectErrorMethod = QStringLiteral("LastDisconnectError");
inline const QString statusChangedSignal = QStringLiteral("StatusChanged");

inline const QString answerCompleted = QStringLiteral("completed");
inline const QString answerCompletesAfterRestart = QStringLiteral("completesAfterRestart");

inline const QString errorPrefix = QStringLiteral("com.quorvane.client.tunnel.Error.");
inline const QString approvalRequiredError =
    QStringLiteral("com.quorvane.client.tunnel.Error.ApprovalRequired");
inline const QString startRefusedError = QStringLiteral("com.quorvane.client.tunnel.Error.StartRefused");
inline const QString polkitNotAuthorizedError =
    QStringLiteral("org.freedesktop.PolicyKit1.Error.NotAuthorized");

inline const QString serverAddressOption = QStringLiteral("serverAddress");
inline const QString includeAllNetworksOption = QStringLiteral("includeAllNetworks");
inline const QString excludeLocalNetworksOption = QStringLiteral("excludeLocalNetworks");
inline const QString providerConfigurationOption = QStringLiteral("providerConfiguration");

// Which bus the client looks for the provider on: "system" (the default), "session", or a bus address.
inline const char *busEnvironmentVariable = "QV_TUNNEL_BUS";

} // namespace LinuxTunnelProviderBus
