#include "Core/Network/NetworkMonitor.h"

#include "Core/Concurrency/PostToMain.h"

#include <QPointer>

NetworkMonitor::NetworkMonitor(std::unique_ptr<PathSource> monitor, QObject *parent)
    : QObject(parent), m_monitor(std::move(monitor))
{}

NetworkMonitor::~NetworkMonitor() = default;

void NetworkMonitor::start()
{
    if (m_started) {
        return;
    }
    m_started = true;
    // The source may call from any thread; each path crosses to the main thread on its own, and one
    // that arrives after this monitor is gone is dropped there.
    m_monitor->start([weak = QPointer<NetworkMonitor>(this)](const NetworkPath &path) {
        postToMain([weak, path] {
            if (weak) {
                weak->receive(path);
            }
        });
    });
}

void NetworkMonitor::receive(const NetworkPath &path)
{
    m_reachability = path.status == NetworkPath::Status::satisfied
                         ? Reachability::online(interfaceLabel(path))
                         : Reachability::offline();
    emit reachabilityChanged();
    emit pathChanged(path);
}

QString NetworkMonitor::interfaceLabel(const NetworkPath &path)
{
    using Type = NetworkPath::InterfaceType;
    if (path.usesInterfaceType(Type::wifi)) {
        return QStringLiteral("wifi");
    }
    if (path.usesInterfaceType(Type::wiredEthernet)) {
        return QStringLiteral("ethernet");
    }
    if (path.usesInterfaceType(Type::cellular)) {
        return QStringLiteral("cellular");
    }
    if (path.usesInterfaceType(Type::loopback)) {
        return QStringLiteral("loopback");
    }
    return QStringLiteral("other");
}
