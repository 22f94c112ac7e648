#include "Core/Auth/AuthService.h"

#include "Core/API/APIError.h"
#include "Core/Concurrency/Sleep.h"
#include "Core/Security/HeldSecrets.h"
#include "Core/Security/KeychainStore.h"

#include <exception>
#include <optional>

namespace {

// The stored refresh token; a read failure, no entry and an empty entry all mean there is none.
std::optional<QString> storedRefreshToken(const SessionManager &session)
{
    try {
        auto token = session.keychain()->loadString(session.service(), KeychainStore::Account::refreshToken);
        if (token && !token->isEmpty()) {
            return token;
        }
    } catch (...) {
    }
    return std::nullopt;
}

} // namespace

AuthService::AuthService(std::shared_ptr<APIClientProtocol> api, std::shared_ptr<SessionManager> session,
                         std::shared_ptr<DeviceIdentityService> identity, QObject *parent)
    : QObject(parent), m_api(std::move(api)), m_session(std::move(session)), m_identity(std::move(identity))
{}

QCoro::Task<void> AuthService::login(QString email, QString password)
{
    // Hidden from the log for as long as the sign-in runs.
    const HeldSecret heldPassword(password);
    // Local holds: the collaborators outlive the requests even if this service does not.
    const auto api = m_api;
    const auto session = m_session;
    const QString deviceID = m_identity->getOrCreateID();
    const DeviceInfo device = DeviceInfo::current(deviceID);
    auto signingIn = api->login(email, password, device);
    const AuthResponse auth = co_await signingIn;
    auto registering = api->registerDevice(device, auth.accessToken);
    const DeviceRegistrationResponse registration = co_await registering;
    // An absent answer means allowed; a refused device gets no session.
    if (registration.deviceAllowed == false) {
        throw APIError::deviceLimitReached();
    }
    session->adopt(auth, std::nullopt);
}

void AuthService::logout()
{
    ++m_sessionGeneration;
    if (m_refreshTask.isValid()) {
        m_refreshTask.cancel();
        m_refreshTask = {};
    }
    m_session->clear();
}

QCoro::Task<void> AuthService::refreshIfPossible()
{
    if (m_refreshTask.isValid()) {
        const Job<void> running = m_refreshTask;
        co_await running;
        co_return;
    }

    // Nothing suspends between the check above and storing the new job, so no second refresh can start.
    const QPointer<AuthService> self(this);
    const int expectedGeneration = m_sessionGeneration;
    const Job<void> job = Job<void>::start([self, expectedGeneration](std::stop_token stop) {
        return runRefresh(self, expectedGeneration, stop);
    });
    m_refreshTask = job;

    std::exception_ptr failure;
    try {
        co_await job;
    } catch (...) {
        failure = std::current_exception();
    }
    // Only while it still holds this job: a sign-out may have dropped it and a newer refresh taken its place.
    if (self && self->m_refreshTask == job) {
        self->m_refreshTask = {};
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

QCoro::Task<void> AuthService::runRefresh(QPointer<AuthService> self, int expectedGeneration,
                                          std::stop_token stop)
{
    if (!self) {
        throw APIError::notAuthenticated();
    }
    auto attempt = self->performRefresh(expectedGeneration, std::move(stop));
    co_await attempt;
}

QCoro::Task<void> AuthService::performRefresh(int expectedGeneration, std::stop_token stop)
{
    const QPointer<AuthService> self(this);
    const auto api = m_api;
    const auto session = m_session;

    if (m_sessionGeneration != expectedGeneration) {
        throw APIError::notAuthenticated();
    }
    const std::optional<QString> sentToken = storedRefreshToken(*session);
    if (!sentToken) {
        throw APIError::notAuthenticated();
    }
    const QString deviceID = m_identity->getOrCreateID();

    auto refreshing = api->refreshToken(*sentToken, deviceID, stop);
    const AuthResponse refreshed = co_await refreshing;

    // The world may have changed while the request ran; each check reads it afresh.
    checkCancellation(stop);
    if (!self || self->m_sessionGeneration != expectedGeneration) {
        throw APIError::notAuthenticated();
    }
    if (storedRefreshToken(*session) != sentToken) {
        // Another sign-in or refresh has replaced the session meanwhile; keep the newer tokens.
        throw APIError::notAuthenticated();
    }
    session->adopt(refreshed, std::nullopt);
}
