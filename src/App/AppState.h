#pragma once

#include "App/AppEnvironment.h"
#include "App/AppLanguage.h"
#include "App/DashboardModal.h"
#include "App/LoginItemService.h"
#include "Core/API/APIModels.h"
#include "Core/Concurrency/Clock.h"
#include "Core/Concurrency/ErrorBase.h"
#include "Core/Concurrency/Job.h"
#include "Core/Diagnostics/LeakProbeService.h"
#include "Core/Logs/LogLine.h"
#include "Core/Logs/LogStore.h"
#include "Core/Network/ActiveOutboundService.h"
#include "Core/Network/PingService.h"
#include "Core/Network/TrafficStatsService.h"
#include "Core/Tunnel/ConnectionController.h"
#include "Core/Tunnel/ConnectionState.h"
#include "Core/Tunnel/VPNManagerService.h"
#include "Platform/PathSource.h"
#include "Platform/PowerSource.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantList>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class NetworkMonitor;
class PowerObserver;
class SettingsStore;
class TunnelSystem;

// What the application state is built over. Everything left empty takes the production default; tests and
// the screenshot tool give fakes.
struct AppStateServices
{
    // Opens a URL in the user's browser or settings; true when it was opened.
    using URLOpener = std::function<bool(const QUrl &)>;
    // Ends the process after a confirmed quit.
    using QuitAction = std::function<void()>;

    Clock *clock = nullptr;                                        // the system clock
    SettingsStore *settings = nullptr;                             // SettingsStore::standard()
    TunnelSystem *tunnelSystem = nullptr;                          // TunnelSystem::standard()
    std::unique_ptr<PathSource> pathSource;                        // PathSource::makeDefault()
    std::shared_ptr<PowerSource> powerSource;                      // PowerSource::shared()
    QString engineAPIBase;                                         // EngineAPI::defaultBase()
    PingService::Prober prober;                                    // PingService::tcpProbe
    std::optional<LeakProbeService::Endpoints> leakProbeEndpoints; // none: the probe asks nothing
    std::shared_ptr<LoginItemService> loginItems;                  // the XDG autostart entry
    URLOpener openURL;                                             // QDesktopServices
    QuitAction quit;                                               // QCoreApplication::quit()
};

// The one observable state of the interface: every screen, the tray and the application shell read it and
// call its operations; it owns the service environment, the connection controller, the latency prober and
// the engine pollers, and wires their published values together. Main thread only.
//
// For the views, optional texts read as an empty text, optional records (servers, the subscription) as an
// undefined value and otherwise as a map of their fields (see AppStateValues.h), and the connection state as
// its case name and its label.
class AppState : public QObject
{
    Q_OBJECT

    // Services the screens reach directly.
    Q_PROPERTY(ConnectionController *connection READ connectionObject CONSTANT)
    Q_PROPERTY(PingService *ping READ pingObject CONSTANT)
    Q_PROPERTY(TrafficStatsService *traffic READ trafficObject CONSTANT)
    Q_PROPERTY(ActiveOutboundService *activeOutbound READ activeOutboundObject CONSTANT)
    Q_PROPERTY(LeakProbeService *leakProbe READ leakProbeObject CONSTANT)
    Q_PROPERTY(VPNManagerService *vpnManager READ vpnManagerObject CONSTANT)
    Q_PROPERTY(LogStore *logStore READ logStoreObject CONSTANT)

    // The session.
    Q_PROPERTY(bool isLoggedIn READ isLoggedIn NOTIFY isLoggedInChanged)
    Q_PROPERTY(QString userEmail READ userEmailText NOTIFY userEmailChanged)
    Q_PROPERTY(QString userID READ userIDText NOTIFY userIDChanged)
    Q_PROPERTY(QString sessionStorageErrorMessage READ sessionStorageErrorMessageText NOTIFY
                   sessionStorageErrorMessageChanged)
    Q_PROPERTY(QString loginErrorMessage READ loginErrorMessageText NOTIFY loginErrorMessageChanged)
    Q_PROPERTY(bool isAuthenticating READ isAuthenticating NOTIFY isAuthenticatingChanged)
    Q_PROPERTY(bool clientUpgradeRequired READ clientUpgradeRequired WRITE setClientUpgradeRequired NOTIFY
                   clientUpgradeRequiredChanged)

    // Dashboard data.
    Q_PROPERTY(QVariant subscription READ subscriptionValue NOTIFY subscriptionChanged)
    Q_PROPERTY(QVariantList servers READ serversValue NOTIFY serversChanged)
    Q_PROPERTY(QString recommendedServerID READ recommendedServerIDText NOTIFY recommendedServerIDChanged)
    Q_PROPERTY(QVariant selectedServer READ selectedServerValue NOTIFY selectedServerChanged)
    Q_PROPERTY(QVariant recommendedServer READ recommendedServerValue NOTIFY recommendedServerChanged)
    Q_PROPERTY(
        QVariant activeOutboundServer READ activeOutboundServerValue NOTIFY activeOutboundServerChanged)
    Q_PROPERTY(bool isRefreshingDashboard READ isRefreshingDashboard NOTIFY isRefreshingDashboardChanged)
    Q_PROPERTY(
        bool didAttemptDashboardLoad READ didAttemptDashboardLoad NOTIFY didAttemptDashboardLoadChanged)
    Q_PROPERTY(QString dashboardFeedbackMessage READ dashboardFeedbackMessageText NOTIFY
                   dashboardFeedbackMessageChanged)

    // The connection.
    Q_PROPERTY(ConnectionState connectionState READ connectionState NOTIFY connectionStateChanged)
    // The case name: "connected", "reconnecting", "failed", "loggedOut", "idle", "preparing",
    // "downloadingConfig", "validatingConfig", "helperRequired", "connecting", "disconnecting",
    // "disconnected".
    Q_PROPERTY(QString connectionStateKind READ connectionStateKind NOTIFY connectionStateChanged)
    // The state's short label in the interface language.
    Q_PROPERTY(QString connectionStateLabel READ connectionStateLabel NOTIFY connectionStateLabelChanged)
    // Invalid until the first connect that ended connected.
    Q_PROPERTY(QDateTime lastConnectedAt READ lastConnectedAtValue NOTIFY lastConnectedAtChanged)

    // The shell.
    Q_PROPERTY(bool pendingTerminationConfirmation READ pendingTerminationConfirmation WRITE
                   setPendingTerminationConfirmation NOTIFY pendingTerminationConfirmationChanged)
    // A case's raw value ("logs", "diagnostics", "settings", "servers"), or an empty text for none.
    Q_PROPERTY(QString activeDashboardModal READ activeDashboardModalText WRITE setActiveDashboardModalText
                   NOTIFY activeDashboardModalChanged)
    Q_PROPERTY(
        int languageRevision READ languageRevision WRITE setLanguageRevision NOTIFY languageRevisionChanged)
    // The interface language in force: "english" or "chinese", never "system".
    Q_PROPERTY(QString language READ languageText NOTIFY languageChanged)
    // The service's web site, for the links the screens open.
    Q_PROPERTY(QUrl websiteURL READ websiteURL CONSTANT)
    Q_PROPERTY(QString websiteHost READ websiteHost CONSTANT)

    // User settings, read from and written to the settings store at every access.
    Q_PROPERTY(bool launchAtLogin READ launchAtLogin WRITE setLaunchAtLogin NOTIFY launchAtLoginChanged)
    Q_PROPERTY(bool autoConnectOnLaunch READ autoConnectOnLaunch WRITE setAutoConnectOnLaunch NOTIFY
                   autoConnectOnLaunchChanged)
    Q_PROPERTY(bool autoReconnect READ autoReconnect WRITE setAutoReconnect NOTIFY autoReconnectChanged)
    Q_PROPERTY(
        bool showDetailedLogs READ showDetailedLogs WRITE setShowDetailedLogs NOTIFY showDetailedLogsChanged)
    Q_PROPERTY(
        QString appLanguageRaw READ appLanguageRaw WRITE setAppLanguageRaw NOTIFY appLanguageRawChanged)
    Q_PROPERTY(
        QString protocolModeRaw READ protocolModeRaw WRITE setProtocolModeRaw NOTIFY protocolModeRawChanged)
    Q_PROPERTY(QString preferredServerID READ preferredServerID WRITE setPreferredServerID NOTIFY
                   preferredServerIDChanged)
    Q_PROPERTY(bool hasOnboarded READ hasOnboarded WRITE setHasOnboarded NOTIFY hasOnboardedChanged)

public:
    // The failure of the billing-portal link, with a text ready to show.
    class BillingError final : public ErrorBase
    {
    public:
        enum class Kind { server, notAuthenticated };

        static BillingError server(QString text) { return BillingError(Kind::server, std::move(text)); }
        static BillingError notAuthenticated() { return BillingError(Kind::notAuthenticated, {}); }

        Kind kind() const { return m_kind; }
        const QString &text() const { return m_text; }
        // The carried text for server, "sign in first" for notAuthenticated.
        QString description() const override;
        bool operator==(const BillingError &other) const
        {
            return m_kind == other.m_kind && m_text == other.m_text;
        }

    private:
        BillingError(Kind kind, QString text) : m_kind(kind), m_text(std::move(text)) {}
        Kind m_kind;
        QString m_text;
    };

    using URLOpener = AppStateServices::URLOpener;
    using QuitAction = AppStateServices::QuitAction;
    using Services = AppStateServices;

    static constexpr double trafficPollInterval = 1.0;
    static constexpr double activeOutboundPollInterval = 3.0;
    static constexpr double pingInterval = 30.0;
    static constexpr std::chrono::seconds feedbackBannerLifetime{3};

    explicit AppState(std::unique_ptr<AppEnvironment> env, Services services = {}, QObject *parent = nullptr);
    ~AppState() override;

    // Connected, reconnecting, or in any step of connecting or disconnecting: the tunnel is in use, so a
    // sign-out must stop it, a quit must ask first and a connect at launch must not start.
    static bool isTunnelInUse(const ConnectionState &state);

    AppEnvironment &env() const { return *m_env; }
    ConnectionController &connection() const { return *m_connection; }
    PingService &ping() const { return *m_ping; }
    TrafficStatsService &traffic() const { return *m_traffic; }
    ActiveOutboundService &activeOutbound() const { return *m_activeOutbound; }
    Clock &clock() const { return m_clock; }
    SettingsStore &settings() const { return m_settings; }

    // English first, Chinese second: the text for the interface language.
    Q_INVOKABLE QString t(const QString &english, const QString &chinese) const;
    // The interface language in force: english or chinese.
    AppLanguage resolvedLanguage() const;

    // The session.
    bool isLoggedIn() const { return m_isLoggedIn; }
    const std::optional<QString> &userEmail() const { return m_userEmail; }
    const std::optional<QString> &userID() const { return m_userID; }
    const std::optional<QString> &sessionStorageErrorMessage() const { return m_sessionStorageErrorMessage; }
    void setSessionStorageErrorMessage(std::optional<QString> message);
    const std::optional<QString> &loginErrorMessage() const { return m_loginErrorMessage; }
    bool isAuthenticating() const { return m_isAuthenticating; }
    bool clientUpgradeRequired() const { return m_clientUpgradeRequired; }
    void setClientUpgradeRequired(bool value);
    int sessionGeneration() const { return m_sessionGeneration; }

    // Dashboard data.
    const std::optional<SubscriptionStatus> &subscription() const { return m_subscription; }
    const QList<ServerSummary> &servers() const { return m_servers; }
    const std::optional<QString> &recommendedServerID() const { return m_recommendedServerID; }
    bool isRefreshingDashboard() const { return m_isRefreshingDashboard; }
    bool didAttemptDashboardLoad() const { return m_didAttemptDashboardLoad; }
    const std::optional<QString> &dashboardFeedbackMessage() const { return m_dashboardFeedbackMessage; }

    // The server of the preferred-server setting, when the list has it.
    std::optional<ServerSummary> selectedServer() const;
    // The service's recommended server, when the list has it.
    std::optional<ServerSummary> recommendedServer() const;
    // The listed server whose host the engine's current outbound names in the cached configuration.
    std::optional<ServerSummary> activeOutboundServer() const;

    // The connection.
    const ConnectionState &connectionState() const { return m_connectionState; }
    QString connectionStateKind() const;
    QString connectionStateLabel() const;
    const std::optional<Clock::WallTime> &lastConnectedAt() const { return m_lastConnectedAt; }

    // The shell.
    bool pendingTerminationConfirmation() const { return m_pendingTerminationConfirmation; }
    void setPendingTerminationConfirmation(bool value);
    const std::optional<DashboardModal> &activeDashboardModal() const { return m_activeDashboardModal; }
    void setActiveDashboardModal(std::optional<DashboardModal> modal);
    int languageRevision() const { return m_languageRevision; }
    void setLanguageRevision(int value);
    QUrl websiteURL() const;
    QString websiteHost() const;

    // User settings.
    bool launchAtLogin() const;
    void setLaunchAtLogin(bool value);
    bool autoConnectOnLaunch() const;
    void setAutoConnectOnLaunch(bool value);
    bool autoReconnect() const;
    void setAutoReconnect(bool value);
    bool showDetailedLogs() const;
    void setShowDetailedLogs(bool value);
    QString appLanguageRaw() const;
    void setAppLanguageRaw(const QString &value);
    QString protocolModeRaw() const;
    void setProtocolModeRaw(const QString &value);
    QString preferredServerID() const;
    void setPreferredServerID(const QString &value);
    bool hasOnboarded() const;
    void setHasOnboarded(bool value);

    // Sign-in and sign-out. The outcome of login is published, not returned.
    QCoro::Task<void> login(QString email, QString password);
    QCoro::Task<void> performLogout(bool cancelSessionRefresh);

    // Dashboard data. Each returns true when everything it asked for arrived and was applied.
    QCoro::Task<void> refreshDashboardDataIfNeeded();
    QCoro::Task<bool> refreshDashboardDataWithFeedback();
    QCoro::Task<bool> refreshServers(bool retriedAfterRefresh, int generation);

    // Connection commands and system integration.
    QCoro::Task<void> connect();
    QCoro::Task<void> toggleConnection();
    QCoro::Task<void> autoConnectIfDesired();
    Q_INVOKABLE void syncLaunchAtLogin();
    // The last sync found that the desktop cannot start this program from where it is, and turned the
    // setting off; cleared by the next change of the setting.
    bool launchAtLoginPathRefused() const { return m_launchAtLoginPathRefused; }
    Q_INVOKABLE void openSystemExtensionSettings();
    QCoro::Task<void> confirmDisconnectAndQuit();
    // Throws BillingError. The address is always https.
    QCoro::Task<QUrl> fetchBillingPortalURL(bool retriedAfterRefresh, int generation);

    // For the views: each starts the operation of the same name and returns at once.
    Q_INVOKABLE void startLogin(const QString &email, const QString &password);
    Q_INVOKABLE void startLogout();
    Q_INVOKABLE void startDashboardLoad();
    Q_INVOKABLE void startDashboardRefresh();
    Q_INVOKABLE void startServersRefresh();
    Q_INVOKABLE void startConnect();
    Q_INVOKABLE void startToggleConnection();
    Q_INVOKABLE void startAutoConnect();
    Q_INVOKABLE void startDisconnectAndQuit();
    // Closes the pop-up only while it is still the open one, so a late close never hides a newer pop-up.
    Q_INVOKABLE void clearDashboardModal(const QString &modal);
    // The storage warning was seen: cleared in the session too, so the mirror does not bring it back.
    Q_INVOKABLE void dismissStorageWarning();
    // A page of the web site, path without a leading slash ("signup", "forgot-password", "download").
    Q_INVOKABLE QUrl websitePage(const QString &path) const;
    // Opens that page in the browser; nothing when no https address can be formed from the path.
    Q_INVOKABLE void openWebsitePage(const QString &path);
    // The start-up task's connect on launch: started the first time only, since the setting takes effect
    // at launch and not each time the window is shown again.
    void startLaunchAutoConnect();

signals:
    void isLoggedInChanged();
    void userEmailChanged();
    void userIDChanged();
    void sessionStorageErrorMessageChanged();
    void loginErrorMessageChanged();
    void isAuthenticatingChanged();
    void clientUpgradeRequiredChanged();
    void subscriptionChanged();
    void serversChanged();
    void recommendedServerIDChanged();
    void selectedServerChanged();
    void recommendedServerChanged();
    void activeOutboundServerChanged();
    void isRefreshingDashboardChanged();
    void didAttemptDashboardLoadChanged();
    void dashboardFeedbackMessageChanged();
    void connectionStateChanged();
    void connectionStateLabelChanged();
    void lastConnectedAtChanged();
    void pendingTerminationConfirmationChanged();
    void activeDashboardModalChanged();
    void languageRevisionChanged();
    void languageChanged();
    void launchAtLoginChanged();
    void launchAtLoginPathRefusedChanged();
    void autoConnectOnLaunchChanged();
    void autoReconnectChanged();
    void showDetailedLogsChanged();
    void appLanguageRawChanged();
    void protocolModeRawChanged();
    void preferredServerIDChanged();
    void hasOnboardedChanged();

private:
    // Makes a request of the session's and gives back what applies its result.
    using Applier = std::function<void()>;
    using SessionRequest = std::function<QCoro::Task<Applier>(QString accessToken)>;

    // Construction.
    void buildController(Services &services);
    void mirrorSession();
    void mirrorConnection();
    void reactToConnectedness(bool connected);
    void restartPing();
    void logLine(LogLine::Source source, LogLine::Level level, const QString &message);

    // Published fields.
    void setIsLoggedIn(bool value);
    void setUserEmail(std::optional<QString> value);
    void setUserID(std::optional<QString> value);
    void setLoginErrorMessage(std::optional<QString> value);
    void setIsAuthenticating(bool value);
    void setSubscription(std::optional<SubscriptionStatus> value);
    void setServers(QList<ServerSummary> value);
    void setRecommendedServerID(std::optional<QString> value);
    void setIsRefreshingDashboard(bool value);
    void setDidAttemptDashboardLoad(bool value);
    void setDashboardFeedbackMessage(std::optional<QString> value);
    void setConnectionState(const ConnectionState &state);
    void setLastConnectedAt(Clock::WallTime value);
    // Both write the store and tell whether the value changed.
    bool setBoolSetting(const QString &key, bool defaultValue, bool value, void (AppState::*changed)());
    bool setTextSetting(const QString &key, const QString &defaultValue, const QString &value,
                        void (AppState::*changed)());

    // Sign-in, sign-out and session retry.
    void adoptSignedIn(bool signedIn);
    bool sessionIsCurrent(int generation) const;
    std::optional<QString> storedAccessToken() const;
    QCoro::Task<bool> refreshSessionIfUnauthorized(std::exception_ptr error, int generation);
    QCoro::Task<bool> refreshSessionForRetry(int generation);
    static QCoro::Task<bool> runSessionRefresh(QPointer<AppState> self, int generation, std::stop_token stop);
    void deleteCachedConfiguration();

    // Dashboard data.
    QCoro::Task<bool> refreshDashboardData(int generation);
    QCoro::Task<bool> refreshSubscription(bool retriedAfterRefresh, int generation);
    QCoro::Task<bool> prefetchConfigIfNeeded(bool retriedAfterRefresh, int generation);
    // The shape every dashboard request shares: the generation and session checks, the token, one retry
    // after a session refresh, the version gate.
    QCoro::Task<bool> runSessionRequest(SessionRequest request, bool retriedAfterRefresh, int generation);
    void handleVersionGate(const std::exception_ptr &error);
    void clearDashboardFeedbackLater(QString shown);

    // Connection commands.
    void stampIfConnected();
    void logLaunchAtLoginFailure(const QString &reason);
    QString signInFirstText() const;

    // Server lookups.
    void invalidateConfigOutbounds();
    const std::map<QString, std::optional<QString>> &configOutboundServers() const;

    std::unique_ptr<AppEnvironment> m_env;
    Clock &m_clock;
    SettingsStore &m_settings;
    std::shared_ptr<LoginItemService> m_loginItems;
    URLOpener m_openURL;
    QuitAction m_quit;

    // The controller's services, then the controller, so that it goes first.
    std::unique_ptr<VPNManagerService> m_vpnManager;
    std::unique_ptr<NetworkMonitor> m_networkMonitor;
    std::unique_ptr<PowerObserver> m_power;
    std::unique_ptr<LogStore> m_logStore;
    std::unique_ptr<ConnectionController> m_connection;
    std::unique_ptr<PingService> m_ping;
    std::unique_ptr<TrafficStatsService> m_traffic;
    std::unique_ptr<ActiveOutboundService> m_activeOutbound;

    bool m_isLoggedIn = false;
    std::optional<QString> m_userEmail;
    std::optional<QString> m_userID;
    std::optional<QString> m_sessionStorageErrorMessage;
    std::optional<QString> m_loginErrorMessage;
    bool m_isAuthenticating = false;
    bool m_clientUpgradeRequired = false;
    std::optional<SubscriptionStatus> m_subscription;
    QList<ServerSummary> m_servers;
    std::optional<QString> m_recommendedServerID;
    bool m_didLoadDashboardData = false;
    Job<bool> m_sessionRefreshTask;
    int m_sessionGeneration = 0;
    ConnectionState m_connectionState;
    std::optional<bool> m_wasConnected;
    std::optional<Clock::WallTime> m_lastConnectedAt;
    bool m_pendingTerminationConfirmation = false;
    std::optional<DashboardModal> m_activeDashboardModal;
    bool m_isRefreshingDashboard = false;
    bool m_didAttemptDashboardLoad = false;
    std::optional<QString> m_dashboardFeedbackMessage;
    int m_languageRevision = 0;
    bool m_didStartLaunchAutoConnect = false;
    bool m_launchAtLoginPathRefused = false;

    // The cached configuration's outbounds, tag to "server" text (none when not text); read again after
    // the configuration writer announces a change.
    mutable std::optional<std::map<QString, std::optional<QString>>> m_configOutbounds;

    // The views' forms of the fields above.
    ConnectionController *connectionObject() const { return m_connection.get(); }
    PingService *pingObject() const { return m_ping.get(); }
    TrafficStatsService *trafficObject() const { return m_traffic.get(); }
    ActiveOutboundService *activeOutboundObject() const { return m_activeOutbound.get(); }
    LeakProbeService *leakProbeObject() const { return &m_connection->leakProbe(); }
    VPNManagerService *vpnManagerObject() const { return m_vpnManager.get(); }
    LogStore *logStoreObject() const { return m_logStore.get(); }
    QString userEmailText() const { return m_userEmail.value_or(QString()); }
    QString userIDText() const { return m_userID.value_or(QString()); }
    QString sessionStorageErrorMessageText() const
    {
        return m_sessionStorageErrorMessage.value_or(QString());
    }
    QString loginErrorMessageText() const { return m_loginErrorMessage.value_or(QString()); }
    QVariant subscriptionValue() const;
    QVariantList serversValue() const;
    QString recommendedServerIDText() const { return m_recommendedServerID.value_or(QString()); }
    QVariant selectedServerValue() const;
    QVariant recommendedServerValue() const;
    QVariant activeOutboundServerValue() const;
    QString dashboardFeedbackMessageText() const { return m_dashboardFeedbackMessage.value_or(QString()); }
    QDateTime lastConnectedAtValue() const;
    QString activeDashboardModalText() const;
    void setActiveDashboardModalText(const QString &raw);
    QString languageText() const;
};
