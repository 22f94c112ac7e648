#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// The development tunnel provider (tools/fake-tunnel-provider) as a child process on the session bus,
// its engine on a loopback port that was free when this was made. Terminated on destruction.
class FakeTunnelProviderProcess
{
public:
    // The program named by QV_FAKE_TUNNEL_PROVIDER; empty when the test does not run on the private
    // session bus that starts it.
    static QString program();
    // Whether a provider is registered on the session bus.
    static bool isRegistered();

    FakeTunnelProviderProcess();
    ~FakeTunnelProviderProcess();
    FakeTunnelProviderProcess(const FakeTunnelProviderProcess &) = delete;
    FakeTunnelProviderProcess &operator=(const FakeTunnelProviderProcess &) = delete;

    // Starts program() with the engine port, fast steps and extraArguments, and waits until it is
    // registered on the bus. False when no port was free, it did not start or it never registered.
    bool start(const QStringList &extraArguments = {});
    // Terminates it and waits until it has ended and left the bus. False when either did not happen.
    bool stop();

    quint16 enginePort() const { return m_enginePort; }

private:
    QProcess m_process;
    quint16 m_enginePort = 0;
};
