#pragma once

#include <QDBusConnection>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// One state of the default network path, as the path monitor reports it.
struct NetworkPath
{
    enum class Status { satisfied, unsatisfied, requiresConnection };
    enum class InterfaceType { wifi, wiredEthernet, cellular, loopback, other };

    Status status = Status::unsatisfied;
    // The kinds of interface the path uses.
    QList<InterfaceType> interfaceTypes;

    bool usesInterfaceType(InterfaceType type) const { return interfaceTypes.contains(type); }
    bool operator==(const NetworkPath &) const = default;
};
Q_DECLARE_METATYPE(NetworkPath)

// The system's network-path monitor. start() delivers the current path and then every update to
// handler, on any thread. Destroying the source stops delivery.
class PathSource
{
public:
    using Handler = std::function<void(const NetworkPath &)>;

    virtual ~PathSource() = default;
    virtual void start(Handler handler) = 0;

    // The platform's monitor.
    static std::unique_ptr<PathSource> makeDefault();
};

// What the Linux monitor knows of one network interface at the moment of a change.
struct InterfaceSnapshot
{
    QString name;
    NetworkPath::InterfaceType type = NetworkPath::InterfaceType::other;
    bool running = false;
    QStringList addresses;

    bool operator==(const InterfaceSnapshot &) const = default;
};

// Decides which system changes become path updates. Our own tunnel coming up or going down makes
// the system report a change although the way out did not change; passing that on would make the
// connection controller reconnect, which brings the tunnel down and up again, without end. So a
// change is passed on only when reachability, an interface other than the tunnel's, the medium or the
// primary connection changed. Our tunnel only ever makes the medium unknown ("other"), so only a move
// between known media counts; the caller leaves a primary connection over our tunnel out.
class PathChangeFilter
{
public:
    explicit PathChangeFilter(QStringList ownTunnelInterfaces);

    // The path to deliver for this change, or nothing when it is not a change of the way out.
    // primaryConnection identifies the system's primary connection, when it is known.
    std::optional<NetworkPath> accept(bool reachable, std::optional<NetworkPath::InterfaceType> medium,
                                      QList<InterfaceSnapshot> interfaces,
                                      std::optional<QString> primaryConnection = std::nullopt);

private:
    QStringList m_ownTunnelInterfaces;
    bool m_delivered = false;
    bool m_lastReachable = false;
    QList<InterfaceSnapshot> m_lastInterfaces;
    std::optional<NetworkPath::InterfaceType> m_lastKnownMedium;
    std::optional<QString> m_lastPrimaryConnection;
};

// The Linux monitor: NetworkManager's primary connection over the message bus where NetworkManager
// runs, and reachability and the medium as QNetworkInformation reports them (Qt 6.4 reports nothing
// else). Without a backend the path is satisfied and changes only with the primary connection.
class SystemPathSource final : public PathSource
{
public:
    // The name the packet-tunnel provider gives its network device.
    static constexpr const char *ownTunnelInterface = "quorvane0";

    explicit SystemPathSource(QStringList ownTunnelInterfaces = {QString::fromLatin1(ownTunnelInterface)},
                              QDBusConnection bus = QDBusConnection::systemBus());
    ~SystemPathSource() override;

    void start(Handler handler) override;

    // The interfaces of this machine as the filter takes them.
    static QList<InterfaceSnapshot> currentInterfaces();

private:
    void deliverCurrent();

    struct Private;
    std::unique_ptr<Private> d;
};
