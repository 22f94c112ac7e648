/*
 * Builds a signed-in application state for one picture from test fakes: a keychain that already
 * holds a session, a controllable API client that answers sign-in and refresh, and in-memory
 * settings. Scenes script the API's answers through loadDashboard() and showServers(), which then
 * start the load and let virtual time run until it is done. settle() also keeps the prober's
 * samples set to the ones the scene chose. The destructor fails any request still waiting and
 * settles virtual time before and after destroying the state, so that no callback runs on a state
 * that is gone.
 */
#include "SceneAppState.h"

#include "App/AppEnvironment.h"
#include "Core/API/APIError.h"
#include "Core/Security/InMemoryKeychainStore.h"
#include "support/AppStateFakes.h"
#include "support/FakeLoginItemService.h"
#include "support/VirtualTime.h"

namespace {

// The keychain holds a stored session and an account email under the application's keychain
// service, so the state starts out signed in.
std::shared_ptr<InMemoryKeychainStore> signedInKeychain()
{
    auto keychain = std::make_shared<InMemoryKeychainStore>();
    AppStateFakes::storeSession(*keychain);
    keychain->saveString(QStringLiteral("ada@example.com"), AppEnvironment::keychainService,
                         QStringLiteral("auth.user_email"));
    return keychain;
}

SubscriptionStatus sampleSubscription()
{
    SubscriptionStatus status;
    status.active = true;
    status.planName = QStringLiteral("Pro Monthly");
    status.expiresAt = ServiceTime(std::chrono::seconds(1'830'000'000));
    // 37 << 28 bytes is 37 × 2^28, or 9.25 GiB used; 200 << 30 is a 200 GiB limit.
    status.trafficUsedBytes = qint64(37) << 28;
    status.trafficLimitBytes = qint64(200) << 30;
    status.deviceLimit = 5;
    status.registeredDevices = 2;
    return status;
}

} // namespace

SceneAppState::SceneAppState(AppLanguage language)
    : m_keychain(signedInKeychain()), m_api(std::make_shared<ControlledAPIClient>())
{
    m_api->answerSignInAndRefresh();
    AppState::Services services =
        AppStateFakes::services(m_clock, m_settings, m_tunnels, std::make_shared<FakeLoginItemService>());
    services.openURL = [](const QUrl &) { return true; };
    services.quit = [] {};
    auto env =
        std::make_unique<AppEnvironment>(m_keychain, nullptr, m_api, nullptr, std::nullopt, true, m_settings);
    m_state = std::make_unique<AppState>(std::move(env), std::move(services));
    m_state->setAppLanguageRaw(AppLanguages::rawValue(language));
    // Set last and cleared at the very end of the destructor, so the state never outlives the
    // system info it reads.
    SystemInfo::setCurrent(&m_system);
}

SceneAppState::~SceneAppState()
{
    // A refresh the scene left waiting ends before the state does.
    m_api->logins.failAll(APIError::offline());
    m_api->serverLists.failAll(APIError::timeout());
    m_api->referrals.failAll(APIError::offline());
    m_api->redemptions.failAll(APIError::offline());
    m_api->bugReports.failAll(APIError::offline());
    VirtualTime::settle();
    m_state->ping().stop();
    m_state.reset();
    VirtualTime::settle();
    SystemInfo::setCurrent(nullptr);
}

void SceneAppState::advance(Clock::Duration duration)
{
    VirtualTime::step(m_clock, duration);
}

void SceneAppState::loadDashboard()
{
    m_api->subscriptions.answer = [] { return sampleSubscription(); };
    m_api->serverLists.answer = [] { return ServerListResponse{}; };
    m_api->configs.answer = [] { return ControlledAPIClient::sampleConfigResponse(); };
    m_state->startDashboardLoad();
    settle();
}

void SceneAppState::showServers(const QList<ServerSummary> &servers,
                                const std::optional<QString> &recommended,
                                const PingService::Samples &samples)
{
    // Kept so that every later settle() can put these samples back after the prober has been
    // restarted.
    m_samples = samples;
    m_api->serverLists.answer = [servers, recommended] { return ServerListResponse{servers, recommended}; };
    m_state->startServersRefresh();
    settle();
}

void SceneAppState::settle()
{
    VirtualTime::settle();
    // Only when the prober is running: restarting it with no targets and supplying the stored
    // samples gives the scene fixed figures instead of real measurements.
    if (m_state->ping().isRunning()) {
        // Without targets the prober stops and forgets what it measured.
        m_state->ping().start({}, AppState::pingInterval);
        m_state->ping().supplySamples(m_samples);
        VirtualTime::settle();
    }
}
