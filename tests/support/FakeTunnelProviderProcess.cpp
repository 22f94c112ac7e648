/*
 * Runs the fake tunnel provider program named by QV_FAKE_TUNNEL_PROVIDER as a child process on the
 * session bus. Whether its D-Bus service name is registered serves as the sign that it is up or
 * gone. The engine port is chosen in the constructor and passed on the command line.
 */
#include "support/FakeTunnelProviderProcess.h"

#include "Platform/LinuxTunnelProviderBus.h"
#include "support/AsyncTest.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTcpServer>

QString FakeTunnelProviderProcess::program()
{
    return qEnvironmentVariable("QV_FAKE_TUNNEL_PROVIDER");
}

bool FakeTunnelProviderProcess::isRegistered()
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(
        LinuxTunnelProviderBus::serviceName);
}

FakeTunnelProviderProcess::FakeTunnelProviderProcess()
{
    // Listens on port 0 to learn a free local port, and the probe closes when it leaves scope. If
    // listening fails the port stays 0, which makes start() return false.
    QTcpServer probe;
    if (probe.listen(QHostAddress::LocalHost, 0)) {
        m_enginePort = probe.serverPort();
    }
}

FakeTunnelProviderProcess::~FakeTunnelProviderProcess()
{
    // A child that is still running is terminated, with up to 5 s to finish.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        m_process.waitForFinished(5000);
    }
}

bool FakeTunnelProviderProcess::start(const QStringList &extraArguments)
{
    if (m_enginePort == 0) {
        return false;
    }
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(program(), QStringList{"--bus", "session", "--engine-port", QString::number(m_enginePort),
                                           "--step-ms", "5"} +
                                   extraArguments);
    // True only once the process has started and its service name appears on the session bus
    // within waitUntil's limit.
    return m_process.waitForStarted() && waitUntil([] { return isRegistered(); });
}

bool FakeTunnelProviderProcess::stop()
{
    m_process.terminate();
    // Waits up to 5 s for the process to exit, then for its service name to leave the bus.
    return m_process.waitForFinished(5000) && waitUntil([] { return !isRegistered(); });
}
