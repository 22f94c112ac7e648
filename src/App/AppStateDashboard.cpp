/*
 * Loads the dashboard's data, namely the subscription, the server list and the config, for the
 * current session. One entry point loads until a load succeeds, the other refreshes on demand with
 * a timed feedback banner; both go through refreshDashboardData, which starts three session
 * requests together. Each request goes through runSessionRequest, which reads the stored token,
 * runs the call, applies its result only if the object still exists and the session generation is
 * unchanged, and retries once after a session refresh. The generation captured at the start ties
 * each result to the session that asked for it.
 */
#include "App/AppState.h"

#include "App/AppStateErrors.h"

QCoro::Task<void> AppState::refreshDashboardDataIfNeeded()
{
    const QPointer<AppState> self(this);
    if (m_didLoadDashboardData) {
        co_return;
    }
    // Captured before the await so the result can be matched to the session that started it.
    const int generation = m_sessionGeneration;
    setDidAttemptDashboardLoad(true);
    auto load = refreshDashboardData(generation);
    const bool ok = co_await load;
    // A failed first load is tried again the next time the dashboard appears.
    if (self && sessionIsCurrent(generation)) {
        // A result for an old session neither marks nor unmarks the new one.
        m_didLoadDashboardData = ok;
    }
}

QCoro::Task<bool> AppState::refreshDashboardDataWithFeedback()
{
    const QPointer<AppState> self(this);
    // Returns false at once while a refresh is in flight, so repeated requests start no second
    // load.
    if (m_isRefreshingDashboard) {
        co_return false;
    }
    setDidAttemptDashboardLoad(true);
    setIsRefreshingDashboard(true);
    setDashboardFeedbackMessage(t(QStringLiteral("refreshing dashboard…"), QStringLiteral("正在刷新主页…")));

    auto load = refreshDashboardData(m_sessionGeneration);
    // Passes the generation current right now; a sign-out during the await makes the load return
    // false.
    const bool ok = co_await load;
    if (!self) {
        co_return false;
    }
    setIsRefreshingDashboard(false);
    const QString shown = ok ? t(QStringLiteral("dashboard refreshed."), QStringLiteral("主页已刷新。"))
                             : t(QStringLiteral("couldn't refresh. check your connection or logs."),
                                 QStringLiteral("刷新失败。请检查网络或日志。"));
    setDashboardFeedbackMessage(shown);
    // Passed by value so the timer's lambda holds its own copy to compare against.
    clearDashboardFeedbackLater(shown);
    co_return ok;
}

void AppState::clearDashboardFeedbackLater(QString shown)
{
    const QPointer<AppState> self(this);
    // A newer message is never cleared by an older timer.
    m_clock.singleShot(feedbackBannerLifetime, [self, shown] {
        if (self && self->m_dashboardFeedbackMessage == shown) {
            self->setDashboardFeedbackMessage(std::nullopt);
        }
    });
}

// Gives true only if all three requests succeed and the session is unchanged after all of them
// finish.
QCoro::Task<bool> AppState::refreshDashboardData(int generation)
{
    const QPointer<AppState> self(this);
    if (!sessionIsCurrent(generation)) {
        co_return false;
    }
    // All three start before any is awaited; one failing cancels none of the others.
    auto subscription = refreshSubscription(false, generation);
    auto servers = refreshServers(false, generation);
    auto config = prefetchConfigIfNeeded(false, generation);
    const bool subscriptionOK = co_await subscription;
    const bool serversOK = co_await servers;
    const bool configOK = co_await config;
    if (!self || !sessionIsCurrent(generation)) {
        co_return false;
    }
    co_return subscriptionOK &&serversOK &&configOK;
}

QCoro::Task<bool> AppState::refreshSubscription(bool retriedAfterRefresh, int generation)
{
    // The fetch runs inside the request, but setSubscription runs only through the returned
    // Applier, which runSessionRequest calls after rechecking the session.
    SessionRequest request = [this](QString accessToken) -> QCoro::Task<Applier> {
        const std::shared_ptr<APIClientProtocol> api = m_env->api();
        const QString deviceID = m_env->identity()->getOrCreateID();
        auto fetch = api->fetchSubscriptionStatus(std::move(accessToken), deviceID);
        const SubscriptionStatus status = co_await fetch;
        co_return [this, status] { setSubscription(status); };
    };
    auto run = runSessionRequest(std::move(request), retriedAfterRefresh, generation);
    co_return co_await run;
}

QCoro::Task<bool> AppState::refreshServers(bool retriedAfterRefresh, int generation)
{
    SessionRequest request = [this](QString accessToken) -> QCoro::Task<Applier> {
        const std::shared_ptr<APIClientProtocol> api = m_env->api();
        const QString deviceID = m_env->identity()->getOrCreateID();
        auto fetch = api->fetchServers(std::move(accessToken), deviceID);
        const ServerListResponse list = co_await fetch;
        co_return [this, list] {
            setServers(list.servers);
            setRecommendedServerID(list.recommended);
            // While connected the prober stays off; the next change out of connected starts it.
            if (m_connectionState.kind() != ConnectionState::Kind::connected) {
                // Restarts the pinging for the new server list.
                restartPing();
            }
        };
    };
    auto run = runSessionRequest(std::move(request), retriedAfterRefresh, generation);
    co_return co_await run;
}

QCoro::Task<bool> AppState::prefetchConfigIfNeeded(bool retriedAfterRefresh, int generation)
{
    // The pipeline reads the token itself; the one read here only proves that a session exists.
    SessionRequest request = [this](QString) -> QCoro::Task<Applier> {
        auto fetch = m_env->configService().fetchAndPersist();
        co_await fetch;
        // The Applier does nothing; success means only that fetchAndPersist did not throw.
        co_return [] {};
    };
    auto run = runSessionRequest(std::move(request), retriedAfterRefresh, generation);
    co_return co_await run;
}

// Gives true only when the call succeeded and its applier ran. Example: the first call throws and
// refreshSessionIfUnauthorized returns true, so the request runs again with retriedAfterRefresh
// true; if that throws as well, no second refresh is tried and the error goes to the version gate.
QCoro::Task<bool> AppState::runSessionRequest(SessionRequest request, bool retriedAfterRefresh,
                                              int generation)
{
    const QPointer<AppState> self(this);
    if (!sessionIsCurrent(generation)) {
        co_return false;
    }
    const std::optional<QString> accessToken = storedAccessToken();
    if (!accessToken) {
        co_return false;
    }

    Applier apply;
    std::exception_ptr failure;
    try {
        auto call = request(*accessToken);
        apply = co_await call;
    } catch (...) {
        failure = std::current_exception();
    }
    // A result arriving after a session change is dropped without calling its applier.
    if (!self || !sessionIsCurrent(generation)) {
        co_return false;
    }
    if (!failure) {
        apply();
        co_return true;
    }
    if (!retriedAfterRefresh) {
        auto refresh = refreshSessionIfUnauthorized(failure, generation);
        const bool refreshed = co_await refresh;
        if (!self) {
            co_return false;
        }
        if (refreshed) {
            // The request is moved into the retry and is not used again in this frame.
            auto retry = runSessionRequest(std::move(request), true, generation);
            co_return co_await retry;
        }
    }
    // Every failure that gets this far is checked against the version gate; any other failure only
    // yields false.
    handleVersionGate(failure);
    co_return false;
}

void AppState::handleVersionGate(const std::exception_ptr &error)
{
    // Never set back: only a newer client gets past it.
    if (AppStateErrors::isUpgradeRequired(error)) {
        setClientUpgradeRequired(true);
    }
}
