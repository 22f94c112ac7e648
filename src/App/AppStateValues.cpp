/*
 * Converts service records into the QVariant shapes the views read: maps keyed by field name,
 * absent optionals as invalid QVariants, times as UTC QDateTimes.
 */
#include "App/AppStateValues.h"

#include "Core/Network/ServerPing.h"

#include <QDateTime>

namespace AppStateValues {

namespace {

template <typename T>
QVariant optionalValue(const std::optional<T> &value)
{
    // An empty optional becomes an invalid QVariant, which the views see as undefined.
    return value ? QVariant::fromValue(*value) : QVariant();
}

} // namespace

QDateTime dateTime(ServiceTime time)
{
    // Floored to whole milliseconds toward the earlier time, e.g. 1.9 ms after the epoch becomes 1
    // ms, then read as UTC.
    const auto ms = std::chrono::floor<std::chrono::milliseconds>(time).time_since_epoch().count();
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

QVariantMap serverMap(const ServerSummary &server)
{
    return {
        {QStringLiteral("id"), server.id},
        {QStringLiteral("name"), server.name},
        {QStringLiteral("region"), optionalValue(server.region)},
        {QStringLiteral("protocolKind"), server.protocolKind},
        {QStringLiteral("host"), server.host},
        {QStringLiteral("port"), server.port},
        {QStringLiteral("sortOrder"), server.sortOrder},
        {QStringLiteral("healthStatus"), ServerHealthStatuses::rawValue(server.healthStatus)},
        {QStringLiteral("cpuPct"), optionalValue(server.cpuPct)},
        {QStringLiteral("memPct"), optionalValue(server.memPct)},
        {QStringLiteral("pingKey"), ServerPing::key(server)},
    };
}

QVariantMap subscriptionMap(const SubscriptionStatus &subscription)
{
    return {
        {QStringLiteral("active"), subscription.active},
        {QStringLiteral("expiresAt"), dateTime(subscription.expiresAt)},
        {QStringLiteral("trafficUsedBytes"), subscription.trafficUsedBytes},
        {QStringLiteral("trafficLimitBytes"), subscription.trafficLimitBytes},
        {QStringLiteral("planName"), subscription.planName},
        {QStringLiteral("deviceLimit"), subscription.deviceLimit},
        {QStringLiteral("registeredDevices"), subscription.registeredDevices},
    };
}

QVariant serverValue(const std::optional<ServerSummary> &server)
{
    // No server gives an invalid QVariant.
    return server ? QVariant(serverMap(*server)) : QVariant();
}

} // namespace AppStateValues
