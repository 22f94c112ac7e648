/*
 * Builds, once per run, a signed-in application state from test fakes, with its files in a
 * temporary home, and hands it to the interface engine. install() builds it lazily and shared()
 * only forwards to install(). uninstall() detaches the state from the engine before destroying it.
 * The Scene constructor points the data and config folders at the temporary directory, scripts the
 * API answers, and then signs in and loads the dashboard. It waits up to 5 s for each step and
 * only reports a failure on stderr. Members are destroyed in reverse order, so the state goes
 * before the fakes it was given.
 */
#include "SceneState.h"

#include "App/AppEnvironment.h"
#include "App/AppState.h"
#include "Core/Security/InMemoryKeychainStore.h"
#include "Platform/SettingsStore.h"
#include "Platform/SystemInfo.h"
#include "UI/InterfaceEngine.h"
#include "support/ControlledAPIClient.h"
#include "support/FakeLoginItemService.h"
#include "support/FakePathSource.h"
#include "support/FakePowerSource.h"
#include "support/FakeTunnelSystem.h"

#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>

namespace SceneState {

namespace {

// The same machine name in every picture.
class SceneSystem final : public SystemInfo
{
public:
    // Returns a fixed name, so pictures do not depend on the machine that renders them.
    QString hostName() const override { return QStringLiteral("ada-workstation"); }
};

SubscriptionStatus sampleSubscription()
{
    SubscriptionStatus status;
    status.active = true;
    status.planName = QStringLiteral("Pro Monthly");
    status.expiresAt = ServiceTime(std::chrono::seconds(1'830'000'000));
    status.trafficUsedBytes = qint64(37) << 28;
    status.trafficLimitBytes = qint64(200) << 30;
    status.deviceLimit = 5;
    status.registeredDevices = 2;
    return status;
}

struct Scene
{
    Scene()
    {
        // Everything the state writes stays in the temporary folder.
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
        SystemInfo::setCurrent(&system);
        api->answerSignInAndRefresh();
        api->subscriptions.answer = [] { return sampleSubscription(); };
        api->serverLists.answer = [] { return ServerListResponse{}; };
        api->configs.answer = [] { return ControlledAPIClient::sampleConfigResponse(); };

        AppState::Services services;
        services.settings = &settings;
        services.tunnelSystem = &tunnels;
        services.pathSource = std::make_unique<FakePathSource>();
        services.powerSource = std::make_shared<FakePowerSource>();
        // Nothing listens there: the engine pollers fail fast and quietly.
        services.engineAPIBase = QStringLiteral("http://127.0.0.1:9");
        services.loginItems = std::make_shared<FakeLoginItemService>();
        services.openURL = [](const QUrl &) { return true; };
        services.quit = [] {};
        auto env = std::make_unique<AppEnvironment>(std::make_shared<InMemoryKeychainStore>(), nullptr, api,
                                                    nullptr, std::nullopt, true, settings);
        state = std::make_unique<AppState>(std::move(env), std::move(services));
        state->startLogin(QStringLiteral("ada@example.com"), QStringLiteral("secret"));
        // qWaitFor keeps processing events while it waits, so the fake API's answers are
        // delivered. It gives up after 5000 ms.
        const bool signedIn = QTest::qWaitFor([this] { return state->isLoggedIn(); }, 5000);
        state->startDashboardLoad();
        // The dashboard load starts even when sign-in failed. In that case the subscription wait
        // is skipped and the message is printed.
        if (!signedIn || !QTest::qWaitFor([this] { return state->subscription().has_value(); }, 5000)) {
            std::fprintf(stderr, "the scene state never signed in with a subscription\n");
        }
    }

    // The body runs before the members are destroyed, so system info is cleared while the state
    // still exists.
    ~Scene() { SystemInfo::setCurrent(nullptr); }

    QTemporaryDir home;
    SceneSystem system;
    InMemorySettingsStore settings;
    std::shared_ptr<ControlledAPIClient> api = std::make_shared<ControlledAPIClient>();
    FakeTunnelSystem tunnels;
    std::unique_ptr<AppState> state;
};

std::unique_ptr<Scene> &scene()
{
    static std::unique_ptr<Scene> built;
    return built;
}

} // namespace

AppState &install()
{
    // Only the first call builds anything. Later calls return the same state and leave the engine
    // as it is.
    if (!scene()) {
        scene() = std::make_unique<Scene>();
        InterfaceEngine::setAppState(scene()->state.get());
    }
    return *scene()->state;
}

AppState &shared()
{
    return install();
}

void uninstall()
{
    if (scene()) {
        // Detaching first means the interface never holds a pointer to the destroyed state.
        InterfaceEngine::setAppState(nullptr);
        scene().reset();
    }
}

} // namespace SceneState
