#pragma once

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <optional>

// Follows NetworkManager's primary connection (its "PrimaryConnection" property, over the message bus),
// which changes when the way out moves to another network or medium even where reachability and the
// medium stay the same (one Wi-Fi network to another). A primary connection that runs over one of our own
// tunnel devices is not a change of the way out and is ignored. Where NetworkManager does not run, the
// primary connection stays unknown. Main thread only.
class PrimaryConnectionWatcher : public QObject
{
    Q_OBJECT

public:
    static inline const QString serviceName = QStringLiteral("org.freedesktop.NetworkManager");
    static inline const QString objectPath = QStringLiteral("/org/freedesktop/NetworkManager");
    static inline const QString interfaceName = QStringLiteral("org.freedesktop.NetworkManager");
    static inline const QString activeConnectionInterface =
        QStringLiteral("org.freedesktop.NetworkManager.Connection.Active");
    static inline const QString deviceInterface = QStringLiteral("org.freedesktop.NetworkManager.Device");

    using Handler = std::function<void()>;

    PrimaryConnectionWatcher(QDBusConnection bus, QStringList ownTunnelInterfaces, QObject *parent = nullptr);

    // Asks for the current primary connection and follows its changes; onChange runs after each change
    // of primary().
    void start(Handler onChange);
    // The object path of the primary connection outside our tunnel ("/" for none), or nothing while
    // unknown.
    const std::optional<QString> &primary() const { return m_primary; }

private slots:
    void onPropertiesChanged(const QString &interface, const QVariantMap &changed,
                             const QStringList &invalidated);

private:
    void fetchPrimary();
    // Finds the devices of the connection and adopts it unless it runs over our tunnel.
    void resolve(const QString &connection);
    void adopt(const QString &connection);
    // Reads one property; onValue gets it, or nothing on any failure, on a later turn.
    void readProperty(const QString &path, const QString &interface, const QString &name,
                      std::function<void(const std::optional<QVariant> &)> onValue);

    QDBusConnection m_bus;
    QStringList m_ownTunnelInterfaces;
    Handler m_onChange;
    std::optional<QString> m_primary;
    // Raised by every change, so that a slower, older resolution does not overwrite a newer one.
    std::uint64_t m_generation = 0;
};
