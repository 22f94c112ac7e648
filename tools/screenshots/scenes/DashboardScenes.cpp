// The dashboard in its states, built from the fakes over the real application state. One state, with a
// fake engine and address service behind it, serves every scene; each scene sets what it shows.

#include "ScenePointer.h"
#include "SceneRegistry.h"

#include "UI/Shell/InterfaceEngine.h"
#include "support/FakeAppState.h"

#include <QCoreApplication>
#include <QQuickItem>

using namespace std::chrono_literals;

namespace {

FakeAppState &sharedStage()
{
    return sharedSceneState<FakeAppState>([] {
        auto *stage = new FakeAppState;
        stage->serveServers({FakeAppState::server("tokyo-2", "Tokyo 2 Shinagawa Premium Gateway",
                                                  "tokyo.example", "hysteria2"),
                             FakeAppState::server("paris", "Paris", "paris.example"),
                             FakeAppState::server("frankfurt", "Frankfurt", "frankfurt.example", "vless")},
                            QStringLiteral("tokyo-2"));
        return stage;
    });
}

SubscriptionStatus plan(bool active)
{
    return FakeAppState::subscription(QStringLiteral("Pro yearly"), active,
                                      38LL * 1024 * 1024 * 1024 + 400 * 1024 * 1024,
                                      100LL * 1024 * 1024 * 1024);
}

// What a scene shows beyond the defaults: disconnected, the active plan loaded, nothing open.
struct Look
{
    std::optional<ConnectionState> connection{};
    bool connected = false;
    std::optional<QString> leakFrom{};
    bool planActive = true;
    bool planFails = false;
    bool refreshing = false;
    QString modal{};
    bool signOut = false;
};

// Whether the state shows the look's connection.
bool reached(const AppState &state, const Look &look)
{
    const ConnectionState::Kind kind = state.connectionState().kind();
    if (look.connected) {
        return kind == ConnectionState::Kind::connected;
    }
    return !look.connection || kind == look.connection->kind();
}

// Brings the shared state to the look; false when it could not.
bool prepare(FakeAppState &fake, const Look &look)
{
    AppState &state = fake.state();
    state.setActiveDashboardModal(std::nullopt);
    // Any refresh left open by the scene before ends now.
    fake.api->subscriptions.succeedAll(plan(true));
    fake.stepUntil([&] { return !state.isRefreshingDashboard(); }, 10s);
    fake.serveSubscription(look.planFails ? std::nullopt : std::optional(plan(look.planActive)));
    fake.loadDashboard();
    if (!look.planFails) {
        fake.stepUntil([&] { return state.subscription().has_value(); }, 1s);
    }
    if (!state.subscription() || state.subscription()->active != look.planActive) {
        state.startDashboardRefresh();
        fake.stepUntil([&] { return !state.isRefreshingDashboard(); }, 10s);
        fake.step(4s);
    }
    if (look.connected) {
        if (state.connectionState().kind() != ConnectionState::Kind::connected || !state.lastConnectedAt()) {
            // From rest: a state an earlier scene set (connecting, say) would hold the connect back.
            fake.setConnectionState(ConnectionState::disconnected());
            fake.connect();
        }
        // Connected for a while, so the "since" row has something to count.
        fake.step(47s);
        fake.serveTraffic(184LL * 1024 * 1024, 2LL * 1024 * 1024 * 1024 + 300LL * 1024 * 1024, 42 * 1024,
                          1300 * 1024);
        state.ping().supplySamples(
            {{QStringLiteral("tokyo.example:443"),
              PingService::Sample{std::chrono::microseconds(23'600), fake.clock.wallNow(), true}}});
        fake.probeLeak(look.leakFrom.value_or(QStringLiteral("198.51.100.4")));
    } else if (look.connection) {
        fake.setConnectionState(*look.connection);
    }
    if (look.refreshing) {
        fake.api->subscriptions.answer = nullptr;
        state.startDashboardRefresh();
        fake.stepUntil([&] { return state.isRefreshingDashboard(); }, 1s);
    }
    if (!look.modal.isEmpty()) {
        state.setProperty("activeDashboardModal", look.modal);
    }
    return reached(state, look);
}

std::function<void(const SceneContext &, bool)> dashboard(Look look)
{
    return [look](const SceneContext &context, bool shown) {
        FakeAppState &fake = sharedStage();
        if (shown) {
            // The rail widened under the pointer: the column must hold with it.
            hoverOver(context, QStringLiteral("dashboardSidebar"));
            if (look.signOut) {
                if (auto *view = context.root->findChild<QQuickItem *>(QStringLiteral("dashboardView"))) {
                    view->setProperty("showSignOutConfirmation", true);
                }
            }
            return;
        }
        // First, so the texts the state itself writes come in the scene's language.
        fake.state().setAppLanguageRaw(AppLanguages::rawValue(context.language));
        // A scene not ready is not drawn.
        context.root->setProperty("ready", prepare(fake, look));
    };
}

const QSize size{820, 1160};

AppState *stageState()
{
    return &sharedStage().state();
}

const SceneRegistration planFailed{
    {"dashboard-plan-failed", "DashboardScene.qml", size,
     dashboard({.connection = ConnectionState::disconnected(), .planFails = true}), stageState}};
const SceneRegistration idle{{"dashboard-idle", "DashboardScene.qml", size,
                              dashboard({.connection = ConnectionState::idle()}), stageState}};
const SceneRegistration connecting{{"dashboard-connecting", "DashboardScene.qml", size,
                                    dashboard({.connection = ConnectionState::connecting()}), stageState}};
const SceneRegistration connected{
    {"dashboard-connected", "DashboardScene.qml", size, dashboard({.connected = true}), stageState}};
const SceneRegistration leak{{"dashboard-leak-detected", "DashboardScene.qml", size,
                              dashboard({.connected = true, .leakFrom = QStringLiteral("203.0.113.7")}),
                              stageState}};
const SceneRegistration failed{
    {"dashboard-failed", "DashboardScene.qml", size,
     dashboard({.connection = ConnectionState::failed(ConnectionError::serverUnreachable())}), stageState}};
const SceneRegistration approval{
    {"dashboard-failed-approval", "DashboardScene.qml", size,
     dashboard({.connection = ConnectionState::failed(ConnectionError::systemExtensionApprovalRequired())}),
     stageState}};
const SceneRegistration refreshing{
    {"dashboard-refreshing", "DashboardScene.qml", size,
     dashboard({.connection = ConnectionState::disconnected(), .refreshing = true}), stageState}};
const SceneRegistration expired{
    {"dashboard-plan-expired", "DashboardScene.qml", size,
     dashboard({.connection = ConnectionState::disconnected(), .planActive = false}), stageState}};
const SceneRegistration logs{{"dashboard-logs", "DashboardScene.qml", size,
                              dashboard({.connection = ConnectionState::disconnected(), .modal = "logs"}),
                              stageState}};
const SceneRegistration diagnostics{
    {"dashboard-diagnostics", "DashboardScene.qml", size,
     dashboard({.connection = ConnectionState::disconnected(), .modal = "diagnostics"}), stageState}};
const SceneRegistration servers{
    {"dashboard-servers", "DashboardScene.qml", size,
     dashboard({.connection = ConnectionState::disconnected(), .modal = "servers"}), stageState}};
const SceneRegistration signOut{{"dashboard-sign-out", "DashboardScene.qml", size,
                                 dashboard({.connection = ConnectionState::disconnected(), .signOut = true}),
                                 stageState}};

} // namespace
