/*
 * Tracks the bus service's primary connection and skips any connection whose devices include one
 * of the given tunnel interfaces. start subscribes to property-change signals and reads the
 * property once. Each new path goes through resolve, which reads the connection's devices and then
 * each device's interface name before adopt stores the path and runs the handler. All replies
 * arrive later through readProperty, and m_generation, shared by every step, lets only the newest
 * resolution adopt.
 */
#include "Platform/PrimaryConnectionWatcher.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QPointer>

#include <chrono>
#include <memory>

namespace {

const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString primaryConnectionProperty = QStringLiteral("PrimaryConnection");
constexpr std::chrono::milliseconds callTimeout{5000};

// An object path as the bus hands it over inside a variant.
std::optional<QString> objectPathOf(const QVariant &value)
{
    // A PrimaryConnection value of any other type yields nothing, so the caller leaves the primary
    // as it was.
    if (value.userType() == qMetaTypeId<QDBusObjectPath>()) {
        return value.value<QDBusObjectPath>().path();
    }
    return std::nullopt;
}

std::optional<QStringList> objectPathsOf(const QVariant &value)
{
    // An array of paths arrives still packed in a QDBusArgument. Anything else, or an array whose
    // signature is not "ao", yields nothing, which resolve treats like a connection without
    // devices.
    if (value.userType() != qMetaTypeId<QDBusArgument>()) {
        return std::nullopt;
    }
    const auto argument = value.value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("ao")) {
        return std::nullopt;
    }
    QList<QDBusObjectPath> paths;
    argument >> paths;
    QStringList result;
    for (const QDBusObjectPath &path : std::as_const(paths)) {
        result.append(path.path());
    }
    return result;
}

} // namespace

PrimaryConnectionWatcher::PrimaryConnectionWatcher(QDBusConnection bus, QStringList ownTunnelInterfaces,
                                                   QObject *parent)
    : QObject(parent), m_bus(std::move(bus)), m_ownTunnelInterfaces(std::move(ownTunnelInterfaces))
{}

void PrimaryConnectionWatcher::start(Handler onChange)
{
    m_onChange = std::move(onChange);
    // Without a bus no signal or read is set up, so primary() stays nullopt and the handler never
    // runs.
    if (!m_bus.isConnected()) {
        return;
    }
    // Subscribing before the first read means a change that arrives while the read is pending is
    // not lost. The change's new generation then discards the read's own reply.
    m_bus.connect(serviceName, objectPath, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                  SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
    fetchPrimary();
}

void PrimaryConnectionWatcher::fetchPrimary()
{
    // A new generation voids any resolution in flight. If the read fails or returns no path,
    // nothing is resolved and the last adopted value stays.
    const std::uint64_t generation = ++m_generation;
    readProperty(objectPath, interfaceName, primaryConnectionProperty,
                 [this, generation](const std::optional<QVariant> &value) {
                     const std::optional<QString> connection = value ? objectPathOf(*value) : std::nullopt;
                     if (generation == m_generation && connection) {
                         resolve(*connection);
                     }
                 });
}

void PrimaryConnectionWatcher::onPropertiesChanged(const QString &interface, const QVariantMap &changed,
                                                   const QStringList &invalidated)
{
    if (interface != interfaceName) {
        return;
    }
    if (const auto value = changed.constFind(primaryConnectionProperty); value != changed.constEnd()) {
        // A signalled value is newer than any pending read or device lookup, so those are voided
        // even when this value is not a path.
        ++m_generation;
        if (const std::optional<QString> connection = objectPathOf(*value)) {
            resolve(*connection);
        }
    } else if (invalidated.contains(primaryConnectionProperty)) {
        fetchPrimary();
    }
}

void PrimaryConnectionWatcher::resolve(const QString &connection)
{
    // "/" stands for no primary connection and has no devices to check, so it is adopted at once.
    if (connection == QLatin1String("/")) {
        adopt(connection);
        return;
    }
    const std::uint64_t generation = m_generation;
    readProperty(connection, activeConnectionInterface, QStringLiteral("Devices"),
                 [this, generation, connection](const std::optional<QVariant> &value) {
                     const std::optional<QStringList> devices = value ? objectPathsOf(*value) : std::nullopt;
                     if (generation != m_generation) {
                         return;
                     }
                     // A failed read or an empty device list cannot show a tunnel device, so the
                     // connection is adopted.
                     if (!devices || devices->isEmpty()) {
                         adopt(connection);
                         return;
                     }
                     // Every device's name is needed before the connection can be judged.
                     auto pending = std::make_shared<int>(int(devices->size()));
                     // pending counts the replies still awaited and ours records a match; every
                     // device callback shares both. With two devices, the first reply takes
                     // pending to 1 and the second to 0, and only then is the connection adopted,
                     // if neither name matched. A failed name read counts as not ours.
                     auto ours = std::make_shared<bool>(false);
                     for (const QString &device : *devices) {
                         readProperty(device, deviceInterface, QStringLiteral("Interface"),
                                      [this, generation, connection, pending,
                                       ours](const std::optional<QVariant> &name) {
                                          if (name && m_ownTunnelInterfaces.contains(name->toString())) {
                                              *ours = true;
                                          }
                                          if (--*pending == 0 && generation == m_generation && !*ours) {
                                              adopt(connection);
                                          }
                                      });
                     }
                 });
}

void PrimaryConnectionWatcher::adopt(const QString &connection)
{
    // The handler runs only when the stored path actually differs, so a re-resolved equal value
    // stays silent.
    if (m_primary == connection) {
        return;
    }
    m_primary = connection;
    if (m_onChange) {
        m_onChange();
    }
}

void PrimaryConnectionWatcher::readProperty(const QString &path, const QString &interface,
                                            const QString &name,
                                            std::function<void(const std::optional<QVariant> &)> onValue)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(serviceName, path, propertiesInterface, QStringLiteral("Get"));
    call << interface << name;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, int(callTimeout.count())), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, onValue = std::move(onValue)] {
        // deleteLater keeps the watcher alive until this slot returns, so reply() below is still
        // valid.
        watcher->deleteLater();
        const QDBusMessage reply = watcher->reply();
        // Errors, timeouts and replies that do not carry exactly one variant all reach the caller
        // as nullopt.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("v")) {
            onValue(std::nullopt);
            return;
        }
        onValue(reply.arguments().constFirst().value<QDBusVariant>().variant());
    });
}
