/*
 * Builds the interface state over an environment. Every service left unset takes its production
 * default; the ping service and engine pollers come first, then the connection controller and its
 * services, and then the session and connection values are mirrored into published fields.
 * Connectedness switches the probes: while connected the traffic and outbound pollers run and
 * pinging stops, and otherwise the reverse. The start methods launch the coroutine operations
 * without awaiting them, and the destructor cuts the incoming signal links before any field is
 * destroyed.
 */
#include "App/AppState.h"

#include "App/AppConfig.h"
#include "Core/Network/EngineAPIQuery.h"
#include "Core/Network/NetworkMonitor.h"
#include "Core/Network/ServerPing.h"
#include "Core/Power/PowerObserver.h"
#include "Core/Security/SecretRedactor.h"
#include "Platform/PathSource.h"
#include "Platform/PowerSource.h"
#include "Platform/SettingsStore.h"
#include "Platform/TunnelSystem.h"

#include <QCoreApplication>
#include <QDesktopServices>

namespace {

bool openWithDesktop(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

void quitApplication()
{
    // Without an application object a quit does nothing.
    if (QCoreApplication::instance()) {
        QCoreApplication::quit();
    }
}

} // namespace

// A given clock or settings store is bound by reference and must outlive the state.
AppState::AppState(std::unique_ptr<AppEnvironment> env, Services services, QObject *parent)
    : QObject(parent), m_env(std::move(env)), m_clock(services.clock ? *services.clock : Clock::system()),
      m_settings(services.settings ? *services.settings : SettingsStore::standard()),
      m_loginItems(services.loginItems ? std::move(services.loginItems)
                                       : std::make_shared<XdgAutostartLoginItemService>()),
      m_openURL(services.openURL ? std::move(services.openURL) : URLOpener(openWithDesktop)),
      m_quit(services.quit ? std::move(services.quit) : QuitAction(quitApplication))
{
    m_ping = std::make_unique<PingService>(m_clock, std::move(services.prober));

    // Holds the environment, not the state: the pollers may outlive neither, but need only the secret.
    AppEnvironment *environment = m_env.get();
    // Any failure to get the secret reaches the pollers as nothing, not as an exception; the first
    // call may make and store the secret.
    const EngineAPI::SecretProvider secretProvider = [environment]() -> std::optional<QString> {
        try {
            return environment->requireClashAPISecret();
        } catch (...) {
            return std::nullopt;
        }
    };
    const QString engineBase =
        services.engineAPIBase.isEmpty() ? EngineAPI::defaultBase() : services.engineAPIBase;
    m_traffic = std::make_unique<TrafficStatsService>(secretProvider, m_clock, engineBase);
    m_activeOutbound = std::make_unique<ActiveOutboundService>(secretProvider, m_clock, engineBase);

    buildController(services);

    // These calls come after the pollers and ping exist, because mirrorConnection reacts at once
    // and may start or stop them.
    mirrorSession();
    mirrorConnection();

    // The outbound server is computed from the tag, so a tag change is republished as a change of
    // that server.
    QObject::connect(m_activeOutbound.get(), &ActiveOutboundService::currentTagChanged, this,
                     &AppState::activeOutboundServerChanged);
    // Both pollers fall on the whole seconds of the "since" row: the traffic rows and that row change in
    // one frame, not in two, and an outbound poll wakes the client with a traffic poll, not on its own.
    QObject::connect(this, &AppState::lastConnectedAtChanged, this, [this] {
        // Set again at each new connect time so that the poll phase follows it.
        m_traffic->setPhase(m_lastConnectedAt);
        m_activeOutbound->setPhase(m_lastConnectedAt);
    });
    // A rewritten configuration may name other servers, so the cached outbound map is dropped.
    QObject::connect(&m_env->configService().writer().events(), &ConfigFileEvents::changed, this,
                     [this] { invalidateConfigOutbounds(); });
}

AppState::~AppState()
{
    // The services are torn down after this object's own fields: nothing they announce meanwhile may reach
    // a half-destroyed state.
    const QObject *senders[] = {m_connection.get(), m_activeOutbound.get(), m_env->session().get(),
                                &m_env->configService().writer().events()};
    // Removes every connection from each sender to this object, lambdas included.
    for (const QObject *sender : senders) {
        QObject::disconnect(sender, nullptr, this, nullptr);
    }
}

void AppState::buildController(Services &services)
{
    TunnelSystem &tunnels = services.tunnelSystem ? *services.tunnelSystem : TunnelSystem::standard();
    m_vpnManager = std::make_unique<VPNManagerService>(tunnels, m_settings);
    m_networkMonitor = std::make_unique<NetworkMonitor>(services.pathSource ? std::move(services.pathSource)
                                                                            : PathSource::makeDefault());
    m_power = std::make_unique<PowerObserver>(services.powerSource ? std::move(services.powerSource)
                                                                   : PowerSource::shared());
    m_logStore = std::make_unique<LogStore>(LogStore::defaultCapacity, m_clock);

    // The controller is owned by this state and asks only while running, so the state outlives every ask.
    auto autoReconnectEnabled = [this] { return autoReconnect(); };
    m_connection = std::make_unique<ConnectionController>(
        *m_env, m_vpnManager.get(), m_networkMonitor.get(), m_power.get(), m_logStore.get(),
        m_env->useSimulatedConnection(), std::move(autoReconnectEnabled), m_clock, &m_settings);
    if (services.leakProbeEndpoints) {
        m_connection->leakProbe().setEndpoints(*services.leakProbeEndpoints);
    }

    // A guarded pointer, checked on each call, so the provider gives nothing once the state is
    // gone.
    const QPointer<AppState> self(this);
    m_connection->preferredServerHostProvider = [self]() -> std::optional<QString> {
        if (!self) {
            return std::nullopt;
        }
        const std::optional<ServerSummary> server = self->selectedServer();
        // It also gives nothing when the preferred server is not in the list.
        return server ? std::optional(server->host) : std::nullopt;
    };
}

void AppState::mirrorSession()
{
    SessionManager &session = *m_env->session();
    session.observeIsAuthenticated(this, [this](bool signedIn) { adoptSignedIn(signedIn); });
    session.observeUserEmail(this, [this](const std::optional<QString> &email) { setUserEmail(email); });
    session.observeUserID(this, [this](const std::optional<QString> &id) { setUserID(id); });
    session.observeStorageErrorMessage(
        this, [this](const std::optional<QString> &message) { setSessionStorageErrorMessage(message); });
}

void AppState::mirrorConnection()
{
    // m_wasConnected starts empty, so the first call always reacts: if the controller is not
    // connected at construction, the server list is still empty, so the pollers stop and no ping
    // starts.
    const auto follow = [this] {
        setConnectionState(m_connection->state());
        // Repeats of the same connectedness are dropped.
        const bool connected = m_connectionState.kind() == ConnectionState::Kind::connected;
        if (m_wasConnected != connected) {
            m_wasConnected = connected;
            reactToConnectedness(connected);
        }
    };
    QObject::connect(m_connection.get(), &ConnectionController::stateChanged, this, follow);
    // Run once now so the published state matches the controller before its first signal.
    follow();
}

void AppState::reactToConnectedness(bool connected)
{
    if (connected) {
        // Every 1 s for traffic and every 3 s for the outbound tag.
        m_traffic->start(trafficPollInterval);
        m_activeOutbound->start(activeOutboundPollInterval);
        // Probes through the tunnel would measure the tunnel, not the servers.
        m_ping->stop();
        return;
    }
    m_traffic->stop();
    m_activeOutbound->stop();
    // With no servers there are no targets, so pinging stays stopped.
    if (!m_servers.isEmpty()) {
        restartPing();
    }
}

void AppState::restartPing()
{
    // Targets come from the current list and are probed every 30 s.
    m_ping->start(ServerPing::targets(m_servers), pingInterval);
}

void AppState::logLine(LogLine::Source source, LogLine::Level level, const QString &message)
{
    // Redacted before storing, so the log store never holds the raw text.
    m_logStore->append(LogLine::make(source, level, SecretRedactor::redactString(message), m_clock));
}

QString AppState::t(const QString &english, const QString &chinese) const
{
    return AppLanguages::text(resolvedLanguage(), english, chinese);
}

AppLanguage AppState::resolvedLanguage() const
{
    // The raw setting becomes a case, with unknown text becoming system, and system then becomes
    // the system's language: always english or chinese.
    return AppLanguages::resolved(AppLanguages::fromSetting(appLanguageRaw()));
}

QString AppState::languageText() const
{
    return AppLanguages::rawValue(resolvedLanguage());
}

QUrl AppState::websiteURL() const
{
    return AppConfig::websiteURL();
}

QString AppState::websiteHost() const
{
    // Read afresh on each call, as websiteURL() is.
    return AppConfig::websiteURL().host();
}

QUrl AppState::websitePage(const QString &path) const
{
    return AppConfig::websitePage(path);
}

namespace {

// Starts operation on the next turn; it ends by itself when the state is gone before it starts.
void launch(AppState *state, std::function<QCoro::Task<void>(AppState &)> operation)
{
    const QPointer<AppState> self(state);
    // The stop token is not used; the state is checked only before the operation starts.
    Job<void>::start([self, operation = std::move(operation)](std::stop_token) -> QCoro::Task<void> {
        if (!self) {
            co_return;
        }
        auto run = operation(*self);
        co_await run;
    });
}

template <typename T>
QCoro::Task<void> ignoringResult(QCoro::Task<T> task)
{
    // Drops the task's result so that launch, which takes void tasks, can run it.
    co_await task;
}

} // namespace

void AppState::startLogin(const QString &email, const QString &password)
{
    // The texts are copied into the operation and live until it runs.
    launch(this, [email, password](AppState &state) { return state.login(email, password); });
}

void AppState::startLogout()
{
    launch(this, [](AppState &state) { return state.performLogout(true); });
}

void AppState::startDashboardLoad()
{
    launch(this, [](AppState &state) { return state.refreshDashboardDataIfNeeded(); });
}

void AppState::startDashboardRefresh()
{
    launch(this, [](AppState &state) { return ignoringResult(state.refreshDashboardDataWithFeedback()); });
}

void AppState::startServersRefresh()
{
    // The generation of the session that asked, so a sign-out before it starts discards its result.
    const int generation = m_sessionGeneration;
    launch(this,
           [generation](AppState &state) { return ignoringResult(state.refreshServers(false, generation)); });
}

void AppState::startConnect()
{
    // Operations whose only outcome is published state need no adapter, as their tasks already
    // return nothing.
    launch(this, [](AppState &state) { return state.connect(); });
}

void AppState::startToggleConnection()
{
    launch(this, [](AppState &state) { return state.toggleConnection(); });
}

void AppState::startAutoConnect()
{
    launch(this, [](AppState &state) { return state.autoConnectIfDesired(); });
}

void AppState::startDisconnectAndQuit()
{
    launch(this, [](AppState &state) { return state.confirmDisconnectAndQuit(); });
}
