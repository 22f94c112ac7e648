#pragma once

#include "Core/Concurrency/Clock.h"
#include "Platform/TunnelSystem.h"

#include <QStringList>

#include <deque>
#include <map>
#include <optional>
#include <utility>
#include <vector>

// An in-process tunnel system: preferences in memory, scripted failures and activation answers, and
// tunnels that walk through scripted statuses on the given clock. Every operation answers on a later
// turn of the event loop, as the real one does, and is written to a call log.
class FakeTunnelSystem final : public TunnelSystem
{
    Q_OBJECT

public:
    // A status reached after a delay counted from the step before it.
    using Step = std::pair<Clock::Duration, TunnelStatus>;
    enum class Operation { loadAll, save, reload, remove, start };

    explicit FakeTunnelSystem(Clock &clock = Clock::system(), QObject *parent = nullptr);
    ~FakeTunnelSystem() override;

    // Preferences. addStoredProfile returns the new profile's identifier ("P1", "P2", ...).
    QString addStoredProfile(StoredProfile profile);
    const std::vector<StoredProfile> &storedProfiles() const { return m_stored; }
    std::optional<StoredProfile> storedProfile(const QString &identifier) const;
    // Changes a saved profile behind the client's back (a user editing the system settings).
    void replaceStoredProfile(const StoredProfile &profile);

    // The next call of operation fails with error; queued failures are used one per call.
    void failNext(Operation operation, TunnelError error);

    // Activation requests are answered with this on a later turn; none holds them unanswered.
    // Default: completed.
    void setActivationAnswer(std::optional<ActivationAnswer> answer)
    {
        m_activationAnswer = std::move(answer);
    }
    // The next n requests are answered as set; every one after them is held whatever the answer is.
    // None ends the hold.
    void holdActivationsAfter(std::optional<int> n) { m_answersBeforeHold = n; }
    int activationRequests() const { return m_activationRequests; }
    // Held requests, oldest first. Answering one does not remove it: a request may answer again.
    int heldActivations() const { return static_cast<int>(m_held.size()); }
    void answerActivation(int index, const ActivationAnswer &answer);

    // The statuses a started or stopped tunnel walks through. Defaults: connecting at once, connected
    // after one second; disconnecting at once, disconnected after 100 ms.
    void setStartSteps(std::vector<Step> steps) { m_startSteps = std::move(steps); }
    void setStopSteps(std::vector<Step> steps) { m_stopSteps = std::move(steps); }
    // Reports a status for a saved profile at once.
    void setStatus(const QString &identifier, TunnelStatus status);
    TunnelStatus statusOf(const QString &identifier) const { return knownStatus(identifier); }
    void setLastDisconnectError(std::optional<TunnelError> error)
    {
        m_lastDisconnectError = std::move(error);
    }

    void submitActivationRequest(const QString &providerIdentifier, ActivationHandler onAnswer) override;

    // "loadAll", "save new", "save P1", "reload P1", "remove P1", "activate <provider>", "start P1",
    // "stop P1", "lastDisconnectError P1".
    const QStringList &calls() const { return m_calls; }
    int count(const QString &call) const { return static_cast<int>(m_calls.count(call)); }
    void clearCalls() { m_calls.clear(); }

protected:
    QCoro::Task<std::vector<StoredProfile>> loadStoredProfiles() override;
    QCoro::Task<std::optional<StoredProfile>> loadStoredProfile(QString identifier) override;
    QCoro::Task<QString> storeProfile(StoredProfile profile) override;
    QCoro::Task<void> removeStoredProfile(QString identifier) override;
    QCoro::Task<void> startTunnel(QString profileIdentifier) override;
    void stopTunnel(const QString &profileIdentifier) override;
    QCoro::Task<std::optional<TunnelError>> fetchLastDisconnectError(QString profileIdentifier) override;

private:
    QCoro::Task<void> nextTurn();
    void throwIfScripted(Operation operation);
    void play(const QString &identifier, const std::vector<Step> &steps);

    Clock &m_clock;
    std::vector<StoredProfile> m_stored;
    int m_nextIdentifier = 1;
    std::map<Operation, std::deque<TunnelError>> m_failures;
    std::optional<ActivationAnswer> m_activationAnswer = ActivationAnswer::completed();
    int m_activationRequests = 0;
    std::optional<int> m_answersBeforeHold;
    std::vector<ActivationHandler> m_held;
    std::vector<Step> m_startSteps;
    std::vector<Step> m_stopSteps;
    std::map<QString, std::vector<TimerHandle>> m_timers;
    std::optional<TunnelError> m_lastDisconnectError;
    QStringList m_calls;
};
