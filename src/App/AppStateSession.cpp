#include "App/AppState.h"

#include "App/AppStateErrors.h"
#include "Core/Auth/AuthService.h"

#include <mutex>

QCoro::Task<void> AppState::login(QString email, QString password)
{
    const QPointer<AppState> self(this);
    setLoginErrorMessage(std::nullopt);
    setIsAuthenticating(true);

    std::exception_ptr failure;
    try {
        auto signIn = m_env->auth().login(std::move(email), std::move(password));
        co_await signIn;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    // On success the new session's generation was raised when the session reported signed in.
    if (failure) {
        setLoginErrorMessage(AppStateErrors::signInText(failure, resolvedLanguage()));
    }
    setIsAuthenticating(false);
}

void AppState::adoptSignedIn(bool signedIn)
{
    // The session reports signed in from inside the sign-in call, and whoever reacts to it may start a
    // dashboard load at once: the new session's generation must already be in force by then.
    if (signedIn && !m_isLoggedIn) {
        m_sessionGeneration += 1;
        m_didLoadDashboardData = false;
        setDidAttemptDashboardLoad(false);
    }
    setIsLoggedIn(signedIn);
}

QCoro::Task<void> AppState::performLogout(bool cancelSessionRefresh)
{
    const QPointer<AppState> self(this);
    // Every request still in flight belongs to the session that ends here.
    m_sessionGeneration += 1;
    if (cancelSessionRefresh && m_sessionRefreshTask.isValid()) {
        m_sessionRefreshTask.cancel();
    }
    m_sessionRefreshTask = {};

    if (isTunnelInUse(m_connection->state())) {
        auto disconnect = m_connection->disconnect();
        co_await disconnect;
        if (!self) {
            co_return;
        }
    }

    m_env->auth().logout();
    setIsLoggedIn(false);
    setUserEmail(std::nullopt);
    setUserID(std::nullopt);
    setActiveDashboardModal(std::nullopt);
    setDashboardFeedbackMessage(std::nullopt);
    setIsRefreshingDashboard(false);
    setDidAttemptDashboardLoad(false);

    deleteCachedConfiguration();

    setSubscription(std::nullopt);
    setServers({});
    setRecommendedServerID(std::nullopt);
    m_didLoadDashboardData = false;

    m_ping->stop();
    m_traffic->stop();
}

void AppState::deleteCachedConfiguration()
{
    ConfigService &config = m_env->configService();
    const std::lock_guard lock(config.writerLock());
    config.writer().deleteAll();
}

bool AppState::sessionIsCurrent(int generation) const
{
    return generation == m_sessionGeneration && m_env->session()->isAuthenticated();
}

std::optional<QString> AppState::storedAccessToken() const
{
    return m_env->session()->accessToken();
}

QCoro::Task<bool> AppState::refreshSessionIfUnauthorized(std::exception_ptr error, int generation)
{
    if (!AppStateErrors::isUnauthorized(error)) {
        co_return false;
    }
    auto refresh = refreshSessionForRetry(generation);
    co_return co_await refresh;
}

QCoro::Task<bool> AppState::refreshSessionForRetry(int generation)
{
    const QPointer<AppState> self(this);
    if (!sessionIsCurrent(generation)) {
        co_return false;
    }

    if (m_sessionRefreshTask.isValid()) {
        const Job<bool> running = m_sessionRefreshTask;
        bool refreshed = false;
        try {
            refreshed = co_await running;
        } catch (...) {
        }
        if (!self || !refreshed || m_sessionGeneration != generation) {
            co_return false;
        }
        co_return m_env->session()->isAuthenticated();
    }

    // Nothing suspends between the check above and storing the job, so a second refresh cannot start.
    const Job<bool> job = Job<bool>::start([self, generation](std::stop_token stop) {
        return runSessionRefresh(self, generation, std::move(stop));
    });
    m_sessionRefreshTask = job;
    bool refreshed = false;
    try {
        refreshed = co_await job;
    } catch (...) {
    }
    if (!self) {
        co_return false;
    }
    if (m_sessionGeneration == generation && m_sessionRefreshTask == job) {
        m_sessionRefreshTask = {};
    }
    co_return refreshed;
}

QCoro::Task<bool> AppState::runSessionRefresh(QPointer<AppState> self, int generation, std::stop_token stop)
{
    if (!self || !self->sessionIsCurrent(generation)) {
        co_return false;
    }
    std::exception_ptr failure;
    try {
        auto refresh = self->m_env->auth().refreshIfPossible();
        co_await refresh;
    } catch (const CancellationError &) {
        co_return false;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || self->m_sessionGeneration != generation) {
        co_return false;
    }
    if (!failure) {
        co_return self->m_env->session()->isAuthenticated();
    }
    // A refresh that was cancelled, or that a sign-out or a new sign-in overtook, speaks for a session
    // that is over: it must not sign out the one that is current now.
    if (stop.stop_requested()) {
        co_return false;
    }
    self->logLine(LogLine::Source::app, LogLine::Level::warn,
                  QStringLiteral("session refresh failed: ") + describeException(failure));
    auto logout = self->performLogout(false);
    co_await logout;
    co_return false;
}
