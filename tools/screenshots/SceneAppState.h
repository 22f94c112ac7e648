#pragma once

#include "App/AppLanguage.h"
#include "App/AppState.h"
#include "Platform/SettingsStore.h"
#include "Platform/SystemInfo.h"
#include "support/ControlledAPIClient.h"
#include "support/FakeTunnelSystem.h"
#include "support/VirtualClock.h"

#include <memory>
#include <optional>

class InMemoryKeychainStore;

// The application state a scene's screens read: signed in, over the fakes (the service answers as the
// scene says, the tunnel is simulated, secrets and settings stay in memory) and on a clock that stands
// still, so transient notices stay up for the picture.
class SceneAppState
{
public:
    explicit SceneAppState(AppLanguage language);
    ~SceneAppState();

    SceneAppState(const SceneAppState &) = delete;
    SceneAppState &operator=(const SceneAppState &) = delete;

    AppState &state() { return *m_state; }
    ControlledAPIClient &api() { return *m_api; }

    // Lists the servers as the service would, then shows the given latency samples as the prober's in
    // place of whatever it measured.
    void showServers(const QList<ServerSummary> &servers, const std::optional<QString> &recommended,
                     const PingService::Samples &samples);
    // Loads the dashboard as the service would answer it for a Pro subscriber: the subscription, no
    // servers, a configuration.
    void loadDashboard();
    // Moves the scene's clock forward, running what falls due (a log flush, say).
    void advance(Clock::Duration duration);
    // Runs what the last actions started; a server list that arrived meanwhile keeps the scene's
    // samples instead of the prober's.
    void settle();

private:
    // The same machine name in every picture.
    class SceneSystem final : public SystemInfo
    {
    public:
        QString hostName() const override { return QStringLiteral("ada-workstation"); }
    };

    SceneSystem m_system;
    VirtualClock m_clock;
    InMemorySettingsStore m_settings;
    FakeTunnelSystem m_tunnels{m_clock};
    std::shared_ptr<InMemoryKeychainStore> m_keychain;
    std::shared_ptr<ControlledAPIClient> m_api;
    std::unique_ptr<AppState> m_state;
    PingService::Samples m_samples;
};
