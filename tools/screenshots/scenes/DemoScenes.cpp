// The demo as a newcomer meets it: the program's simulated service and network (the latency prober's
// simulation, the engine's counters and selector and the address lookups on loopback), signed in and
// connected on real time. One state serves every picture and both languages.

#include "SceneRegistry.h"

#include "App/AppEnvironment.h"
#include "App/AppState.h"
#include "App/Demo/DemoSimulation.h"
#include "Core/API/MockAPIClient.h"
#include "Core/Security/InMemoryKeychainStore.h"
#include "Platform/SettingsStore.h"
#include "UI/Shell/InterfaceEngine.h"
#include "support/AppStateFakes.h"
#include "support/FakeLoginItemService.h"
#include "support/FakeTunnelSystem.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QQuickItem>
#include <QTest>

#include <cstdio>

namespace {

// Holds the fakes, the demo simulation and the AppState built over them, for as long as the shared
// scene state keeps it.
class DemoStage
{
public:
    DemoStage()
    {
        // Built on the system clock, so the demo moves in real time and connect's waits measure
        // real milliseconds.
        AppState::Services services = AppStateFakes::services(Clock::system(), m_settings, m_tunnels,
                                                              std::make_shared<FakeLoginItemService>());
        // Opening a link reports success and quitting does nothing, so no scene can leave the tool
        // or open anything.
        services.openURL = [](const QUrl &) { return true; };
        services.quit = [] {};
        // The simulation's start result is kept; connect gives up at once when it failed.
        m_started = m_network.start();
        // The simulation fills in the services before they are moved into the AppState below.
        m_network.provide(services);
        auto env = std::make_unique<AppEnvironment>(std::make_shared<InMemoryKeychainStore>(), nullptr,
                                                    std::make_shared<MockAPIClient>(), nullptr, std::nullopt,
                                                    true, m_settings, &m_manager);
        m_state = std::make_unique<AppState>(std::move(env), std::move(services));
        // Following needs the finished state, so it comes only after the AppState exists.
        m_network.follow(*m_state);
        m_state->setHasOnboarded(true);
    }

    // Any connect in progress is cancelled, and the state is dropped while the simulation and
    // fakes it was built over are still alive.
    ~DemoStage()
    {
        m_state->connection().cancelConnect();
        m_state.reset();
    }

    AppState &state() { return *m_state; }

    // Signed in and connected, with the first traffic rates in and the leak probe done; false when the
    // demo did not get there.
    bool connect()
    {
        AppState &state = *m_state;
        // The stage is shared, so a later scene or language finds it signed in and skips the
        // login.
        if (!m_started) {
            return false;
        }
        if (!state.isLoggedIn()) {
            state.startLogin(QStringLiteral("ada@example.com"), QStringLiteral("demo"));
            // Each wait here allows up to 20000 ms; a timeout makes the whole call return false.
            if (!QTest::qWaitFor([&] { return state.isLoggedIn(); }, 20000)) {
                return false;
            }
            // What the dashboard asks for when it first shows.
            state.startDashboardLoad();
        }
        if (!QTest::qWaitFor([&] { return !state.servers().isEmpty() && !state.isRefreshingDashboard(); },
                             20000)) {
            return false;
        }
        // Waits for one latency sample per listed server: three servers need at least three
        // samples.
        if (!QTest::qWaitFor(
                [&] { return state.ping().samples().size() >= std::size_t(state.servers().size()); },
                20000)) {
            return false;
        }
        // Connects only from a state that is not already connected.
        if (state.connectionState().kind() != ConnectionState::Kind::connected) {
            state.startConnect();
        }
        // Done only when all four hold together: connected, a download rate above zero, an active
        // outbound server, and the leak probe reporting protected.
        return QTest::qWaitFor(
            [&] {
                return state.connectionState().kind() == ConnectionState::Kind::connected &&
                       state.traffic().rateDownlinkBps() > 0 && state.activeOutboundServer() &&
                       state.connection().leakProbe().status().kind() == LeakProbeStatus::Kind::protected_;
            },
            20000);
    }

private:
    InMemorySettingsStore m_settings;
    FakeTunnelSystem m_tunnels;
    QNetworkAccessManager m_manager;
    DemoSimulation m_network;
    bool m_started = false;
    std::unique_ptr<AppState> m_state;
};

// One DemoStage, made on first use, serves every demo scene.
DemoStage &demoStage()
{
    return sharedSceneState<DemoStage>([] { return new DemoStage; });
}

// Works in the pass before showing: it sets the language first, connects, opens the given modal
// (an empty string for none), and sets ready, which render checks before drawing.
std::function<void(const SceneContext &, bool)> demo(QString modal)
{
    return [modal](const SceneContext &context, bool shown) {
        if (shown) {
            return;
        }
        AppState &state = demoStage().state();
        state.setAppLanguageRaw(AppLanguages::rawValue(context.language));
        const bool connected = demoStage().connect();
        state.setProperty("activeDashboardModal", modal);
        context.root->setProperty("ready", connected);
    };
}

AppState *demoState()
{
    return &demoStage().state();
}

// All three demo scenes load DashboardScene.qml at this size.
const QSize size{820, 1160};

const SceneRegistration connected{
    {"demo-dashboard-connected", "DashboardScene.qml", size, demo(QString()), demoState}};
const SceneRegistration servers{
    {"demo-servers", "DashboardScene.qml", size, demo(QStringLiteral("servers")), demoState}};
const SceneRegistration diagnostics{
    {"demo-diagnostics", "DashboardScene.qml", size, demo(QStringLiteral("diagnostics")), demoState}};

} // namespace
