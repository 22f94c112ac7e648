/*
 * Stands in for the platform tunnel system inside a test. Saved profiles live in a vector. Each
 * profile operation logs itself to m_calls, waits one turn of the event loop, then either throws a
 * failure queued by failNext or acts on that vector. Starting or stopping a tunnel replays timed
 * statuses on the injected clock, keeping one timer list per profile. Activation requests are
 * answered by a posted callback or kept in m_held until answerActivation.
 */
#include "support/FakeTunnelSystem.h"

#include "Core/Concurrency/Completion.h"
#include "Core/Concurrency/PostToMain.h"

#include <QPointer>

using namespace std::chrono_literals;

FakeTunnelSystem::FakeTunnelSystem(Clock &clock, QObject *parent)
    : TunnelSystem(parent),
      m_clock(clock), m_startSteps{{0ms, TunnelStatus::connecting}, {1s, TunnelStatus::connected}},
      m_stopSteps{{0ms, TunnelStatus::disconnecting}, {100ms, TunnelStatus::disconnected}}
{}

FakeTunnelSystem::~FakeTunnelSystem()
{
    // Cancels every profile's pending status steps so none announces after destruction.
    for (auto &[identifier, timers] : m_timers) {
        for (const TimerHandle &timer : timers) {
            timer.cancel();
        }
    }
}

QString FakeTunnelSystem::addStoredProfile(StoredProfile profile)
{
    // The counter only grows, so identifiers are never reused: after P1 is removed the next
    // profile is still P2 or later.
    profile.identifier = QStringLiteral("P%1").arg(m_nextIdentifier++);
    m_stored.push_back(profile);
    return profile.identifier;
}

std::optional<FakeTunnelSystem::StoredProfile>
FakeTunnelSystem::storedProfile(const QString &identifier) const
{
    for (const StoredProfile &profile : m_stored) {
        if (profile.identifier == identifier) {
            return profile;
        }
    }
    return std::nullopt;
}

void FakeTunnelSystem::replaceStoredProfile(const StoredProfile &profile)
{
    // An identifier that is not stored changes nothing.
    for (StoredProfile &stored : m_stored) {
        if (stored.identifier == profile.identifier) {
            stored = profile;
        }
    }
}

void FakeTunnelSystem::failNext(Operation operation, TunnelError error)
{
    // Failures queue per operation and throwIfScripted takes them oldest first, one per call.
    m_failures[operation].push_back(std::move(error));
}

void FakeTunnelSystem::answerActivation(int index, const ActivationAnswer &answer)
{
    // The handler is copied and stays in m_held, so the same request can be answered again; an
    // index out of range throws from at().
    ActivationHandler handler = m_held.at(static_cast<std::size_t>(index));
    postToMain([handler, answer] { handler(answer); });
}

void FakeTunnelSystem::setStatus(const QString &identifier, TunnelStatus status)
{
    announceStatus(identifier, status);
}

void FakeTunnelSystem::submitActivationRequest(const QString &providerIdentifier, ActivationHandler onAnswer)
{
    m_calls << QStringLiteral("activate ") + providerIdentifier;
    ++m_activationRequests;
    // The limit counts down per request: with 2 set, the first two requests see 2 and 1 and are
    // answered, the third sees 0 and is held, as is every later one. With no answer set, every
    // request is held.
    const bool hold = m_answersBeforeHold && (*m_answersBeforeHold)-- <= 0;
    if (m_activationAnswer && !hold) {
        postToMain([onAnswer, answer = *m_activationAnswer] { onAnswer(answer); });
    } else {
        m_held.push_back(std::move(onAnswer));
    }
}

QCoro::Task<void> FakeTunnelSystem::nextTurn()
{
    // Resolved from a posted callback, so the awaiting operation resumes only on a later pass of
    // the event loop.
    const Completion<void> turn;
    postToMain([turn] { turn.resolve(); });
    co_await turn;
}

void FakeTunnelSystem::throwIfScripted(Operation operation)
{
    // operator[] makes an empty queue for an operation never scripted, so nothing is thrown for
    // it.
    auto &queue = m_failures[operation];
    if (!queue.empty()) {
        const TunnelError error = queue.front();
        queue.pop_front();
        throw error;
    }
}

QCoro::Task<std::vector<FakeTunnelSystem::StoredProfile>> FakeTunnelSystem::loadStoredProfiles()
{
    m_calls << QStringLiteral("loadAll");
    co_await nextTurn();
    throwIfScripted(Operation::loadAll);
    // A copy: co_return of a member would move from it.
    co_return std::vector<StoredProfile>(m_stored);
}

QCoro::Task<std::optional<FakeTunnelSystem::StoredProfile>>
FakeTunnelSystem::loadStoredProfile(QString identifier)
{
    m_calls << QStringLiteral("reload ") + identifier;
    co_await nextTurn();
    throwIfScripted(Operation::reload);
    co_return storedProfile(identifier);
}

QCoro::Task<QString> FakeTunnelSystem::storeProfile(StoredProfile profile)
{
    m_calls << QStringLiteral("save ") +
                   (profile.identifier.isEmpty() ? QStringLiteral("new") : profile.identifier);
    co_await nextTurn();
    throwIfScripted(Operation::save);
    // An empty identifier saves a new profile under a fresh one; a known one replaces the stored
    // copy; an unknown one fails as stale.
    if (profile.identifier.isEmpty()) {
        co_return addStoredProfile(std::move(profile));
    }
    if (!storedProfile(profile.identifier)) {
        throw staleError();
    }
    replaceStoredProfile(profile);
    co_return profile.identifier;
}

QCoro::Task<void> FakeTunnelSystem::removeStoredProfile(QString identifier)
{
    m_calls << QStringLiteral("remove ") + identifier;
    co_await nextTurn();
    throwIfScripted(Operation::remove);
    // Removing an identifier that is not stored is not an error.
    std::erase_if(m_stored, [&](const StoredProfile &p) { return p.identifier == identifier; });
}

void FakeTunnelSystem::play(const QString &identifier, const std::vector<Step> &steps)
{
    // A new walk replaces the old one, so stopping during a start does not later report connected.
    for (const TimerHandle &timer : m_timers[identifier]) {
        timer.cancel();
    }
    m_timers[identifier].clear();
    Clock::Duration at{0};
    for (const auto &[delay, status] : steps) {
        // Delays add up: steps {0 ms, connecting} and {1 s, connected} fire at 0 ms and 1 s after
        // the call.
        at += delay;
        m_timers[identifier].push_back(
            m_clock.singleShot(at, [self = QPointer<FakeTunnelSystem>(this), identifier, status] {
                if (self) {
                    self->announceStatus(identifier, status);
                }
            }));
    }
}

QCoro::Task<void> FakeTunnelSystem::startTunnel(QString profileIdentifier)
{
    m_calls << QStringLiteral("start ") + profileIdentifier;
    // No turn is awaited here: a scripted failure and the startability check happen as soon as the
    // task runs.
    throwIfScripted(Operation::start);
    // The system starts what is saved, as it is saved.
    const auto stored = storedProfile(profileIdentifier);
    checkStartable(stored ? &*stored : nullptr);
    play(profileIdentifier, m_startSteps);
    co_return;
}

void FakeTunnelSystem::stopTunnel(const QString &profileIdentifier)
{
    m_calls << QStringLiteral("stop ") + profileIdentifier;
    play(profileIdentifier, m_stopSteps);
}

QCoro::Task<std::optional<TunnelError>> FakeTunnelSystem::fetchLastDisconnectError(QString profileIdentifier)
{
    m_calls << QStringLiteral("lastDisconnectError ") + profileIdentifier;
    co_await nextTurn();
    // The set error is returned on every call, not used up.
    co_return std::optional<TunnelError>(m_lastDisconnectError);
}
