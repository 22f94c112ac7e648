#pragma once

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
// change is passed on only when reachability or an interface other than the tunnel's changed.
class PathChangeFilter
{
public:
    explicit PathChangeFilter(QStringList ownTunnelInterfaces);

    // The path to deliver for this change, or nothing when it is not a change of the way out.
    std::optional<NetworkPath> accept(bool reachable, std::optional<NetworkPath::InterfaceType> medium,
                                      QList<InterfaceSnapshot> interfaces);

private:
    QStringList m_ownTunnelInterfaces;
    bool m_delivered = false;
    bool m_lastReachable = false;
    QList<InterfaceSnapshot> m_lastInterfaces;
};

// The Linux monitor over QNetworkInformation (the NetworkManager backend). Without a backend the
// path is satisfied and never changes.
class SystemPathSource final : public PathSource
{
public:
    // The name the packet-tunnel provider gives its network device.
    static constexpr const char *ownTunnelInterface = "quorvane0";

    explicit SystemPathSource(QStringList ownTunnelInterfaces = {QString::fromLatin1(ownTunnelInterface)});
    ~SystemPathSource() override;

    void start(Handler handler) override;

    // The interfaces of this machine as the filter takes them.
    static QList<InterfaceSnapshot> currentInterfaces();

private:
    void deliverCurrent();

    struct Private;
    std::unique_ptr<Private> d;
};
