#pragma once

#include "App/AppState.h"
#include "Core/Config/ScopedDataHome.h"
#include "Platform/SettingsStore.h"
#include "support/ControlledAPIClient.h"
#include "support/FailingKeychainStore.h"
#include "support/FakeEngineAPI.h"
#include "support/FakeLoginItemService.h"
#include "support/FakePublicIPService.h"
#include "support/FakeTunnelSystem.h"
#include "support/FixedLanguages.h"
#include "support/VirtualClock.h"

#include <QNetworkAccessManager>

#include <functional>
#include <memory>
#include <optional>

// A signed-in application state over the fakes, on virtual time, for the screens' tests and the
// screenshot tool: the controlled service answers every request at once, the simulated connection
// connects, a fake engine serves the traffic counters and a fake address service the leak probe (from
// the first probeLeak(); until then the probe asks nothing and fails at once, so a connect takes no real
// time).
// Build it after the Qt application object; the language is English until the setting says otherwise.
class FakeAppState
{
public:
    explicit FakeAppState(bool signedIn = true);
    ~FakeAppState();
    FakeAppState(const FakeAppState &) = delete;
    FakeAppState &operator=(const FakeAppState &) = delete;

    AppState &state() { return *m_state; }

    // The servers and the plan the service answers with from now on; the state fetches them again.
    void serveServers(const QList<ServerSummary> &servers, std::optional<QString> recommended = {});
    void serveSubscription(std::optional<SubscriptionStatus> subscription);
    // The first dashboard load, run to its end.
    void loadDashboard();
    // A connect through the simulated tunnel, run until it is connected (with the leak probe done).
    void connect();
    // The state as the connection controller would publish it, without running the road.
    void setConnectionState(const ConnectionState &state);
    // Makes the traffic poller report these totals and, from its next reading, these rates.
    void serveTraffic(qint64 uploadTotal, qint64 downloadTotal, qint64 uploadRate, qint64 downloadRate);
    // Runs the leak probe again with the address seen before connecting; the fake answers 203.0.113.7
    // from Germany, so any other address is protected and that one a leak.
    void probeLeak(const QString &preConnectAddress);

    void step(Clock::Duration duration);
    bool stepUntil(const std::function<bool()> &predicate, Clock::Duration limit = std::chrono::seconds(60));
    // For what the fake servers answer for real: waits a moment, moves the clock on a little, and again,
    // until predicate holds (false after ten seconds of virtual time).
    bool awaitAnswer(const std::function<bool()> &predicate);

    static ServerSummary server(const QString &id, const QString &name, const QString &host,
                                const QString &protocolKind = QStringLiteral("trojan"), qint64 port = 8443);
    static SubscriptionStatus subscription(const QString &plan, bool active, qint64 usedBytes,
                                           qint64 limitBytes);

    VirtualClock clock;
    FixedLanguages systemLanguages;
    InMemorySettingsStore settings;
    std::shared_ptr<FailingKeychainStore> keychain = std::make_shared<FailingKeychainStore>();
    std::shared_ptr<ControlledAPIClient> api = std::make_shared<ControlledAPIClient>();
    FakeTunnelSystem tunnels{clock};
    FakeEngineAPI engine;
    FakePublicIPService publicIP;

private:
    ScopedDataHome m_dataHome;
    QNetworkAccessManager m_network;
    std::unique_ptr<AppState> m_state;
};
