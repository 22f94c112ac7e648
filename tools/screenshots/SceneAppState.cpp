#include "SceneAppState.h"

#include "Core/API/APIError.h"
#include "Core/Security/InMemoryKeychainStore.h"
#include "Core/Security/KeychainStore.h"
#include "support/FakeAppStateServices.h"
#include "support/FakeLoginItemService.h"
#include "support/VirtualTime.h"

namespace {

SceneAppState *g_current = nullptr;

} // namespace

SceneAppState::SceneAppState() : m_folder(DemoFolder::make()), m_api(std::make_shared<ControlledAPIClient>())
{
    auto keychain = std::make_shared<InMemoryKeychainStore>();
    keychain->saveString(QStringLiteral("ACCESS-SCENE"), AppEnvironment::keychainService,
                         KeychainStore::Account::accessToken);
    keychain->saveString(QStringLiteral("REFRESH-SCENE"), AppEnvironment::keychainService,
                         KeychainStore::Account::refreshToken);
    keychain->saveString(QStringLiteral("ada@example.com"), AppEnvironment::keychainService,
                         KeychainStore::Account::userEmail);

    AppState::Services services =
        fakeAppStateServices(m_clock, m_settings, m_tunnels, std::make_shared<FakeLoginItemService>());
    services.openURL = [](const QUrl &) { return false; };
    services.quit = [] {};
    auto env =
        std::make_unique<AppEnvironment>(keychain, nullptr, m_api, nullptr, std::nullopt, true, m_settings);
    m_state = std::make_unique<AppState>(std::move(env), std::move(services));
    g_current = this;
}

SceneAppState::~SceneAppState()
{
    g_current = nullptr;
    // Requests the scenes left waiting end, so that nothing waits forever on a service that is gone.
    const APIError gone = APIError::offline();
    m_api->referrals.failAll(gone);
    m_api->redemptions.failAll(gone);
    m_api->bugReports.failAll(gone);
    settle();
    m_state.reset();
    settle();
}

SceneAppState *SceneAppState::current()
{
    return g_current;
}

void SceneAppState::settle()
{
    VirtualTime::settle();
}
