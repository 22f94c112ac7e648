/*
 * Turns the system's network state into path updates for one handler. start connects
 * QNetworkInformation's reachability and medium signals and the primary-connection watcher to
 * deliverCurrent. deliverCurrent gathers reachability, medium, an interface snapshot and the
 * primary connection, and passes them to PathChangeFilter::accept. The filter compares these with
 * what it last delivered and returns a path only on a change, and only then is the handler called.
 * One filter lives in Private, so it keeps its memory across every delivery of one source.
 */
#include "Platform/PathSource.h"

#include "Platform/PrimaryConnectionWatcher.h"

#include <QNetworkInformation>
#include <QNetworkInterface>
#include <QObject>

#include <algorithm>

PathChangeFilter::PathChangeFilter(QStringList ownTunnelInterfaces)
    : m_ownTunnelInterfaces(std::move(ownTunnelInterfaces))
{}

std::optional<NetworkPath> PathChangeFilter::accept(bool reachable,
                                                    std::optional<NetworkPath::InterfaceType> medium,
                                                    QList<InterfaceSnapshot> interfaces,
                                                    std::optional<QString> primaryConnection)
{
    // Our tunnel's own interface appearing, vanishing or changing address must not count, so it is
    // left out of the comparison.
    interfaces.removeIf(
        [this](const InterfaceSnapshot &entry) { return m_ownTunnelInterfaces.contains(entry.name); });
    // Sorting names, and the addresses within each interface, makes the comparison independent of
    // listing order: eth0 before wlan0 and wlan0 before eth0 compare equal.
    std::sort(interfaces.begin(), interfaces.end(),
              [](const InterfaceSnapshot &a, const InterfaceSnapshot &b) { return a.name < b.name; });
    for (auto &entry : interfaces) {
        entry.addresses.sort();
    }

    // An unknown medium is treated as no answer, so wifi followed by other (our tunnel up) is no
    // change, while wifi followed by wiredEthernet is one.
    if (medium == NetworkPath::InterfaceType::other) {
        medium.reset();
    }
    // A value that only became known (the first answer of a slower source) is no change.
    const auto moved = [](const auto &last, const auto &now) { return last && now && *last != *now; };
    // The first call always delivers, since m_delivered starts false; after that, any change of
    // reachability or of a remaining interface's name, type, running state or addresses is enough.
    const bool changed = !m_delivered || reachable != m_lastReachable || interfaces != m_lastInterfaces ||
                         moved(m_lastKnownMedium, medium) ||
                         moved(m_lastPrimaryConnection, primaryConnection);
    // The remembered medium and primary connection advance even when nothing is delivered, and an
    // unknown value never clears them: after wifi, unknown, wiredEthernet, the last comparison is
    // wifi against wiredEthernet.
    m_lastKnownMedium = medium ? medium : m_lastKnownMedium;
    m_lastPrimaryConnection = primaryConnection ? primaryConnection : m_lastPrimaryConnection;
    if (!changed) {
        return std::nullopt;
    }
    m_delivered = true;
    m_lastReachable = reachable;
    m_lastInterfaces = interfaces;

    NetworkPath path;
    path.status = reachable ? NetworkPath::Status::satisfied : NetworkPath::Status::unsatisfied;
    if (medium && *medium != NetworkPath::InterfaceType::other) {
        path.interfaceTypes.append(*medium);
    }
    // Interface types follow the medium without duplicates, and an interface that is down or has
    // no address adds nothing; for example, medium wifi with running eth0 and wlan0 gives wifi,
    // wiredEthernet.
    bool loopbackRunning = false;
    for (const auto &entry : std::as_const(interfaces)) {
        if (!entry.running || entry.addresses.isEmpty()) {
            continue;
        }
        if (entry.type == NetworkPath::InterfaceType::loopback) {
            loopbackRunning = true;
        } else if (!path.interfaceTypes.contains(entry.type)) {
            path.interfaceTypes.append(entry.type);
        }
    }
    // Only a machine with nothing but loopback reaches anything over it.
    if (path.interfaceTypes.isEmpty() && loopbackRunning) {
        path.interfaceTypes.append(NetworkPath::InterfaceType::loopback);
    }
    return path;
}

struct SystemPathSource::Private
{
    Private(const QStringList &own, QDBusConnection bus) : filter(own), primary(std::move(bus), own) {}
    PathChangeFilter filter;
    PrimaryConnectionWatcher primary;
    // Members are destroyed in reverse order, so context, declared after this, goes first, and its
    // connections end before the handler, watcher and filter are destroyed.
    Handler handler;
    // Owns the connections to the backend, so that they end with this source.
    QObject context;
};

SystemPathSource::SystemPathSource(QStringList ownTunnelInterfaces, QDBusConnection bus)
    : d(std::make_unique<Private>(ownTunnelInterfaces, std::move(bus)))
{}

SystemPathSource::~SystemPathSource() = default;

void SystemPathSource::start(Handler handler)
{
    d->handler = std::move(handler);
    // If no backend loads, or the one that loads cannot report reachability, no signal is
    // connected and later updates come only from the primary-connection watcher.
    if (!QNetworkInformation::instance()) {
        QNetworkInformation::loadDefaultBackend();
    }
    auto *info = QNetworkInformation::instance();
    if (info && info->supports(QNetworkInformation::Feature::Reachability)) {
        QObject::connect(info, &QNetworkInformation::reachabilityChanged, &d->context,
                         [this] { deliverCurrent(); });
        QObject::connect(info, &QNetworkInformation::transportMediumChanged, &d->context,
                         [this] { deliverCurrent(); });
    }
    // Because the filter always passes its first call, the handler gets a path here even if
    // nothing ever changes.
    deliverCurrent();
    d->primary.start([this] { deliverCurrent(); });
}

void SystemPathSource::deliverCurrent()
{
    bool reachable = true;
    std::optional<NetworkPath::InterfaceType> medium;
    auto *info = QNetworkInformation::instance();
    if (info && info->supports(QNetworkInformation::Feature::Reachability)) {
        // Unknown counts as reachable: we cannot tell, and the system without a backend is taken
        // as reachable too.
        reachable = info->reachability() != QNetworkInformation::Reachability::Disconnected;
        if (info->supports(QNetworkInformation::Feature::TransportMedium)) {
            switch (info->transportMedium()) {
            case QNetworkInformation::TransportMedium::WiFi:
                medium = NetworkPath::InterfaceType::wifi;
                break;
            case QNetworkInformation::TransportMedium::Ethernet:
                medium = NetworkPath::InterfaceType::wiredEthernet;
                break;
            case QNetworkInformation::TransportMedium::Cellular:
                medium = NetworkPath::InterfaceType::cellular;
                break;
            // Other media map to other, which the filter treats as unknown; a backend without the
            // medium feature leaves medium empty.
            default:
                medium = NetworkPath::InterfaceType::other;
                break;
            }
        }
    }
    if (auto path = d->filter.accept(reachable, medium, currentInterfaces(), d->primary.primary());
        path && d->handler) {
        d->handler(*path);
    }
}

QList<InterfaceSnapshot> SystemPathSource::currentInterfaces()
{
    QList<InterfaceSnapshot> result;
    const auto all = QNetworkInterface::allInterfaces();
    for (const auto &iface : all) {
        InterfaceSnapshot entry;
        entry.name = iface.name();
        switch (iface.type()) {
        case QNetworkInterface::Wifi:
            entry.type = NetworkPath::InterfaceType::wifi;
            break;
        case QNetworkInterface::Ethernet:
            entry.type = NetworkPath::InterfaceType::wiredEthernet;
            break;
        case QNetworkInterface::Loopback:
            entry.type = NetworkPath::InterfaceType::loopback;
            break;
        default:
            entry.type = NetworkPath::InterfaceType::other;
            break;
        }
        const auto flags = iface.flags();
        // An interface that is up but not running counts as not running, so it adds no type to the
        // path.
        entry.running =
            flags.testFlag(QNetworkInterface::IsUp) && flags.testFlag(QNetworkInterface::IsRunning);
        const auto entries = iface.addressEntries();
        for (const auto &address : entries) {
            // Privacy addresses rotate on their own; they are not a change of the way out.
            if (!address.isTemporary()) {
                entry.addresses.append(address.ip().toString());
            }
        }
        result.append(entry);
    }
    return result;
}

std::unique_ptr<PathSource> PathSource::makeDefault()
{
    return std::make_unique<SystemPathSource>();
}
