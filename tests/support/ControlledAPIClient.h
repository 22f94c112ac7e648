#pragma once

#include "Core/API/APIClientProtocol.h"
#include "Core/Concurrency/Clock.h"
#include "Core/Concurrency/Completion.h"
#include "Core/Concurrency/ErrorBase.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <type_traits>
#include <utility>

// What one call to the service carried.
struct ControlledCall
{
    QString accessToken;
    QString deviceID;
    // The call's own text, where it has one: the address signed in with, the refresh token, the redeemed
    // code or the report's message.
    QString text;
    // The report's context line.
    std::optional<QString> context;
};

// How calls are answered; by default at once and whatever their caller does.
struct ControlledAnswering
{
    // When set, standing answers arrive delay after the call, on this clock.
    Clock *clock = nullptr;
    Clock::Duration delay{0};
    // When set, a call whose caller stops it before its answer ends at once with CancellationError, as an
    // aborted request does. Otherwise its answer still arrives, as over a transport that cannot be aborted.
    bool honoursCancellation = false;
};

// An operation's standing answer: a function of nothing, or of the call it answers. What it throws is the
// call's failure.
template <typename T>
class StandingAnswer
{
public:
    StandingAnswer() = default;
    StandingAnswer(std::nullptr_t) {}
    template <typename F>
    requires std::is_invocable_r_v<T, F &, const ControlledCall &> StandingAnswer(F fn) : m_fn(std::move(fn))
    {}
    template <typename F>
    requires(std::is_invocable_r_v<T, F &> && !std::is_invocable_r_v<T, F &, const ControlledCall &>)
        StandingAnswer(F fn)
        : m_fn([fn = std::move(fn)](const ControlledCall &) mutable { return fn(); })
    {}

    explicit operator bool() const { return static_cast<bool>(m_fn); }
    T operator()(const ControlledCall &call) const { return m_fn(call); }

private:
    std::function<T(const ControlledCall &)> m_fn;
};

// The calls of one operation of the service: each either gets the standing answer (at once, or after the
// delay set for the client) or waits until the test finishes it, oldest first. Records every call.
// A call waiting for the clock holds this fake in the clock's timer: end the calls (abandonAll) before
// either goes away.
template <typename T>
class ControlledCalls
{
public:
    // When set, every call is answered with what it returns or throws.
    StandingAnswer<T> answer;
    // Each call as it was made; a test may clear it.
    QList<ControlledCall> calls;

    // A standing answer of this value.
    void answerWith(T value)
    {
        answer = [value = std::move(value)] { return value; };
    }
    // The next call due a standing answer fails with this instead, once.
    template <typename E>
    void failNext(E error)
    {
        m_failNext = std::make_exception_ptr(std::move(error));
    }
    bool failsNext() const { return static_cast<bool>(m_failNext); }

    int count() const { return m_count; }
    // The calls waiting for the test.
    std::size_t pending() const { return m_pending.size(); }

    void succeed(T value) { take().resolve(std::move(value)); }
    template <typename E>
    void fail(E error)
    {
        take().fail(std::move(error));
    }
    // Every waiting call.
    void succeedAll(const T &value)
    {
        while (!m_pending.empty()) {
            succeed(value);
        }
    }
    template <typename E>
    void failAll(const E &error)
    {
        while (!m_pending.empty()) {
            fail(error);
        }
    }
    // Every call still unanswered, whether it waits for the test or for the clock, ends as a real request
    // aborted at the end: otherwise the coroutine awaiting it stays suspended for good, and it and this
    // fake hold each other past the test.
    void abandonAll()
    {
        failAll(CancellationError());
        auto timed = std::exchange(m_timed, {});
        for (auto &[serial, waiting] : timed) {
            waiting.timer.cancel();
            waiting.completion.fail(CancellationError());
        }
    }

    QCoro::Task<T> call(ControlledCall made, ControlledAnswering how, std::stop_token stop)
    {
        ++m_count;
        calls.append(made);
        Completion<T> completion;
        if (!how.honoursCancellation) {
            stop = {};
        }
        if (stop.stop_requested()) {
            completion.fail(CancellationError());
            co_return co_await completion;
        }
        const std::uint64_t serial = m_serial++;
        if (!answer) {
            m_pending.emplace(serial, completion);
        } else if (how.clock) {
            const TimerHandle timer = how.clock->singleShot(how.delay, [this, serial, made] {
                const auto it = m_timed.find(serial);
                if (it == m_timed.end()) {
                    return;
                }
                const Completion<T> due = it->second.completion;
                m_timed.erase(it);
                if (answer) {
                    settle(due, made);
                } else {
                    // The standing answer was withdrawn meanwhile: the call waits for the test.
                    m_pending.emplace(serial, due);
                }
            });
            m_timed.emplace(serial, Timed{completion, timer});
        } else {
            settle(completion, made);
        }
        const std::stop_callback onStop(stop, [this, serial] { cancel(serial); });
        co_return co_await completion;
    }

private:
    struct Timed
    {
        Completion<T> completion;
        TimerHandle timer;
    };

    void settle(const Completion<T> &completion, const ControlledCall &made)
    {
        if (m_failNext) {
            completion.reject(std::exchange(m_failNext, nullptr));
            return;
        }
        try {
            completion.resolve(answer(made));
        } catch (...) {
            completion.reject(std::current_exception());
        }
    }

    void cancel(std::uint64_t serial)
    {
        if (const auto it = m_pending.find(serial); it != m_pending.end()) {
            const Completion<T> stopped = it->second;
            m_pending.erase(it);
            stopped.fail(CancellationError());
        } else if (const auto timed = m_timed.find(serial); timed != m_timed.end()) {
            const Timed stopped = timed->second;
            m_timed.erase(timed);
            stopped.timer.cancel();
            stopped.completion.fail(CancellationError());
        }
    }

    Completion<T> take()
    {
        if (m_pending.empty()) {
            throw std::logic_error("no call is waiting");
        }
        auto oldest = m_pending.extract(m_pending.begin());
        return oldest.mapped();
    }

    // By the order of the calls.
    std::map<std::uint64_t, Completion<T>> m_pending;
    std::map<std::uint64_t, Timed> m_timed;
    std::exception_ptr m_failNext;
    std::uint64_t m_serial = 0;
    int m_count = 0;
};

// The service as a test drives it: nothing answers until the test says so, unless an operation has a
// standing answer. Records each call, and the access token of each call that carries one.
class ControlledAPIClient final : public APIClientProtocol
{
public:
    ControlledCalls<AuthResponse> logins;
    ControlledCalls<AuthResponse> refreshes;
    ControlledCalls<DeviceRegistrationResponse> registrations;
    ControlledCalls<SubscriptionStatus> subscriptions;
    ControlledCalls<VPNConfigResponse> configs;
    ControlledCalls<ServerListResponse> serverLists;
    ControlledCalls<BillingPortalResponse> billingPortals;
    ControlledCalls<ReferralStatus> referrals;
    ControlledCalls<ReferralRedeemResponse> redemptions;
    ControlledCalls<BugReportResponse> bugReports;

    // For every operation.
    ControlledAnswering answering;

    QStringList accessTokens;
    // The address and password of each sign-in, as they reached the service.
    QList<std::pair<QString, QString>> loginCredentials;
    std::optional<QUrl> lastReturnURL;

    // Standing answers arrive delay after the call on clock, as from a service with that latency.
    void answerAfter(Clock &clock, Clock::Duration delay)
    {
        answering.clock = &clock;
        answering.delay = delay;
    }
    // Standing answers that sign in and refresh with the tokens "ACCESS-n"/"REFRESH-n" and register the
    // device.
    void answerSignInAndRefresh();
    // A configuration the pipeline accepts.
    static VPNConfigResponse sampleConfigResponse();
    // Ends every call still unanswered, as aborted; for the end of a test.
    void abandonPending();

    QCoro::Task<AuthResponse> login(QString email, QString password, DeviceInfo device,
                                    std::stop_token stop = {}) override;
    QCoro::Task<AuthResponse> refreshToken(QString refreshToken, QString deviceID,
                                           std::stop_token stop = {}) override;
    QCoro::Task<DeviceRegistrationResponse> registerDevice(DeviceInfo device, QString accessToken,
                                                           std::stop_token stop = {}) override;
    QCoro::Task<SubscriptionStatus> fetchSubscriptionStatus(QString accessToken, QString deviceID,
                                                            std::stop_token stop = {}) override;
    QCoro::Task<VPNConfigResponse> fetchSingBoxConfig(QString accessToken, QString deviceID,
                                                      std::optional<QString> preferredServerID,
                                                      std::optional<QString> protocolMode,
                                                      std::stop_token stop = {}) override;
    QCoro::Task<ServerListResponse> fetchServers(QString accessToken, QString deviceID,
                                                 std::stop_token stop = {}) override;
    QCoro::Task<BillingPortalResponse> createBillingPortalSession(QString accessToken, QString deviceID,
                                                                  std::optional<QUrl> returnURL,
                                                                  std::stop_token stop = {}) override;
    QCoro::Task<ReferralStatus> fetchReferralStatus(QString accessToken, QString deviceID,
                                                    std::stop_token stop = {}) override;
    QCoro::Task<ReferralRedeemResponse> redeemReferralCode(QString code, QString accessToken,
                                                           QString deviceID,
                                                           std::stop_token stop = {}) override;
    QCoro::Task<BugReportResponse> submitBugReport(QString message, std::optional<QString> context,
                                                   QString accessToken, QString deviceID,
                                                   std::stop_token stop = {}) override;

private:
    int m_tokenSerial = 0;
};
