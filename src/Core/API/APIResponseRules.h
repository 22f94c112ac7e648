#pragma once

#include "Core/API/APIError.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QString>
#include <QUrl>

#include <optional>

// How the service client turns answers and failures into APIError, and what it writes to its debug log.
namespace APIResponseRules {

inline constexpr qsizetype maxDebugBodyBytes = 8192;

// The "error" member of a JSON error body when it is a non-empty string; otherwise the whole body as text.
std::optional<QString> extractErrorCode(const QByteArray &body);

// nullopt for 2xx; the error for every other status.
std::optional<APIError> mapStatus(int status, const QByteArray &body);

// A failed request. timedOut: our own request time-out aborted it. networkReachable: what the system
// reports about connectivity, which tells an unreachable host or a dropped connection apart from being
// offline. A refused certificate or protocol version says the secure connection failed.
APIError mapTransport(QNetworkReply::NetworkError code, bool timedOut, bool networkReachable);

// Same scheme, host and port (the scheme's default when none is written).
bool sameOrigin(const QUrl &a, const QUrl &b);

// The text of a body line in the debug log; nullopt writes no body line.
std::optional<QString> debugBodyDescription(const QByteArray &body, const QString &path);

} // namespace APIResponseRules
