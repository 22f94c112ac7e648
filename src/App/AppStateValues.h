#pragma once

#include "Core/API/APIModels.h"

#include <QDateTime>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// The records of the service as the views read them: a map of the record's fields under their own names,
// an absent optional field as an undefined value, times as QDateTime, the health as its raw value.
namespace AppStateValues {

// A service date spans years the clock's nanoseconds cannot: every time passes at a coarser unit.
QDateTime dateTime(ServiceTime time);
inline QDateTime dateTime(WallTime time)
{
    return dateTime(std::chrono::floor<std::chrono::microseconds>(time));
}
// Adds "pingKey", the key of the server's latency sample.
QVariantMap serverMap(const ServerSummary &server);
QVariantMap subscriptionMap(const SubscriptionStatus &subscription);

// An undefined value when absent.
QVariant serverValue(const std::optional<ServerSummary> &server);

} // namespace AppStateValues
