#pragma once

#include "Platform/PathSource.h"

#include <QObject>
#include <QString>

#include <memory>

// The last known reachability of the default path.
class NetworkReachability
{
    Q_GADGET
    Q_PROPERTY(bool isOnline READ isOnline)
    Q_PROPERTY(QString interface READ interface)

public:
    enum class Kind { online, offline };

    NetworkReachability() = default;
    static NetworkReachability online(QString interface)
    {
        return NetworkReachability(Kind::online, std::move(interface));
    }
    static NetworkReachability offline() { return NetworkReachability(); }

    Kind kind() const { return m_kind; }
    bool isOnline() const { return m_kind == Kind::online; }
    // The interface label while online; empty while offline.
    QString interface() const { return m_interface; }
    bool operator==(const NetworkReachability &) const = default;

private:
    NetworkReachability(Kind kind, QString interface) : m_kind(kind), m_interface(std::move(interface)) {}
    Kind m_kind = Kind::offline;
    QString m_interface;
};
Q_DECLARE_METATYPE(NetworkReachability)

// Watches the default network path and publishes it on the main thread.
class NetworkMonitor : public QObject
{
    Q_OBJECT
    Q_PROPERTY(NetworkReachability reachability READ reachability NOTIFY reachabilityChanged)

public:
    using Reachability = NetworkReachability;

    explicit NetworkMonitor(std::unique_ptr<PathSource> monitor = PathSource::makeDefault(),
                            QObject *parent = nullptr);
    ~NetworkMonitor() override;

    Reachability reachability() const { return m_reachability; }

    // Begins monitoring; later calls do nothing.
    void start();

    // "wifi", "ethernet", "cellular", "loopback" or "other", tested in that order.
    static QString interfaceLabel(const NetworkPath &path);

signals:
    // Emitted on every update, also when the value stays the same.
    void reachabilityChanged();
    // Every path update, in order, after reachability has been set.
    void pathChanged(const NetworkPath &path);

private:
    void receive(const NetworkPath &path);

    Reachability m_reachability;
    std::unique_ptr<PathSource> m_monitor;
    bool m_started = false;
};
