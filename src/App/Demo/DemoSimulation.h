#pragma once

#include "App/AppState.h"
#include "App/Demo/DemoLatency.h"
#include "App/Demo/DemoRegions.h"
#include "App/Demo/LoopbackHttpServer.h"
#include "Core/Concurrency/Clock.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <map>
#include <optional>

// Everything the demo shows of the network, with nothing leaving the machine: the latency prober's
// simulation (DemoLatency) and, on one loopback server, the tunnel engine's local API and the leak probe's
// two lookup services. While the state shows a connection, the engine's counters grow from zero (a new
// connection starts them again) and its selector names the outbound of the chosen server, and the
// internet sees that server's exit address with its country; otherwise it sees the home address.
class DemoSimulation : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *trafficPath = "/connections";
    static constexpr const char *outboundPath = "/proxies/auto";
    static constexpr const char *publicIPPath = "/ip";
    static constexpr const char *geolocationPath = "/geo/";

    explicit DemoSimulation(Clock &clock = Clock::system(), QObject *parent = nullptr);
    ~DemoSimulation() override;

    // Starts the loopback server; false when it could not listen.
    bool start();
    // Points the state's services at the simulations: the prober, the engine API and the leak probe's
    // lookups. After start().
    void provide(AppState::Services &services) const;
    // Follows the state's connection and server choice, and answers the engine API with its secret.
    void follow(AppState &state);

    const DemoLatency &latency() const { return m_latency; }

private:
    LoopbackHttpServer::Answer answer(const LoopbackHttpServer::Request &request) const;
    LoopbackHttpServer::Answer engineAnswer(const QString &path) const;
    void followConnection();
    std::optional<ServerSummary> chosenServer() const;

    Clock &m_clock;
    DemoLatency m_latency;
    // Host to outbound tag, from the simulated service's configuration.
    std::map<QString, QString> m_outboundTags;
    QPointer<AppState> m_state;
    bool m_connected = false;
    Clock::MonotonicTime m_connectedAt{};
    QString m_outboundTag;
    std::optional<DemoRegion> m_exit;
    LoopbackHttpServer m_server;
};
