#pragma once

#include "Core/API/APIClientProtocol.h"
#include "Core/Auth/SessionManager.h"
#include "Core/Concurrency/Job.h"
#include "Core/Device/DeviceIdentityService.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <stop_token>

// Sign-in, sign-out and the on-demand token refresh. Holds no tokens itself: the session and its store keep
// them. Main thread only.
class AuthService final : public QObject
{
    Q_OBJECT

public:
    AuthService(std::shared_ptr<APIClientProtocol> api, std::shared_ptr<SessionManager> session,
                std::shared_ptr<DeviceIdentityService> identity, QObject *parent = nullptr);

    // Signs in and registers this device; the session is signed in only when both succeed and the service
    // allows the device (APIError::deviceLimitReached otherwise).
    QCoro::Task<void> login(QString email, QString password);
    // Ends the session at once: any refresh in flight is cancelled and can no longer store tokens.
    void logout();
    // A new token pair from the stored refresh token. Concurrent callers share one refresh and its outcome.
    QCoro::Task<void> refreshIfPossible();

    int sessionGeneration() const { return m_sessionGeneration; }
    bool isRefreshing() const { return m_refreshTask.isValid(); }

private:
    static QCoro::Task<void> runRefresh(QPointer<AuthService> self, int expectedGeneration,
                                        std::stop_token stop);
    QCoro::Task<void> performRefresh(int expectedGeneration, std::stop_token stop);

    const std::shared_ptr<APIClientProtocol> m_api;
    const std::shared_ptr<SessionManager> m_session;
    const std::shared_ptr<DeviceIdentityService> m_identity;
    Job<void> m_refreshTask;
    int m_sessionGeneration = 0;
};
