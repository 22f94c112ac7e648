#pragma once

#include "Core/Concurrency/Clock.h"
#include "Core/Concurrency/Job.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>

// The tunnel engine's local HTTP API, shared by the two pollers.
namespace EngineAPI {

inline constexpr int port = 9095;
inline constexpr std::chrono::seconds requestTimeout{1};
// The connection list of a busy machine stays well below this.
inline constexpr qint64 maxAnswerBytes = 4 * 1024 * 1024;

using SecretProvider = std::function<std::optional<QString>()>;

// "http://127.0.0.1:9095".
QString defaultBase();

// One GET of url on this thread (a LoopbackGet: polled every second, it should wake nothing else),
// limited to requestTimeout on clock and bypassing every cache, with "Authorization: Bearer <secret>"
// when the secret is present and not empty; redirects are not followed, so the secret goes nowhere else.
// Gives the body of a status-200 answer and nothing for any other outcome (transport error, time-out,
// other status, a body over maxAnswerBytes). Throws CancellationError when token is stopped; the request
// is aborted then.
QCoro::Task<std::optional<QByteArray>> get(Clock &clock, QUrl url, std::optional<QString> secret,
                                           std::stop_token token);

// The poll bookkeeping of one poller: at most one loop, and a generation that every start, stop and
// destruction raises, so that an answer meant for an earlier loop is known to be stale. A service holds
// one as its last member (destroyed first, while the rest of the service still exists) and keeps only
// its URL, the decoding of an answer and its published values.
class PollLoop
{
public:
    // The body of a poll's answer, or nothing when that poll failed.
    using Handler = std::function<void(std::optional<QByteArray>)>;

    PollLoop(SecretProvider secretProvider, Clock &clock);
    // Ends the loop; an answer still in flight is dropped.
    ~PollLoop();
    PollLoop(const PollLoop &) = delete;
    PollLoop &operator=(const PollLoop &) = delete;

    // Polls url every interval seconds (plus the time a poll takes), the first poll on the next turn,
    // and hands each current answer to service's handle. Does nothing while already running. A negative
    // or NaN interval counts as 0.
    template <typename Service>
    void start(Service *service, QUrl url, void (Service::*handle)(std::optional<QByteArray>),
               double interval)
    {
        startFor(
            service, std::move(url),
            [service, handle](std::optional<QByteArray> body) { (service->*handle)(std::move(body)); },
            interval);
    }
    // Ends the loop; the answer in flight is dropped.
    void stop();
    // Polls from the next pause on fall on whole intervals counted from phase (see phasedPause), so that
    // they meet what else ticks on them; nothing: each pause is the interval.
    void setPhase(std::optional<Clock::WallTime> phase) { m_phase = phase; }

    bool isRunning() const { return m_job.isValid(); }
    int generation() const { return m_generation; }
    // Polls that have ended so far, answered, failed, timed out or cut short by a stop.
    int pollsEnded() const { return m_pollsEnded; }

private:
    // owner holds this loop; handle runs only while owner exists and the answer is current.
    void startFor(QObject *owner, QUrl url, Handler handle, double interval);
    static QCoro::Task<void> poll(QPointer<QObject> owner, PollLoop *loop, QUrl url, Handler handle,
                                  int generation, std::stop_token token);

    SecretProvider m_secretProvider;
    Clock &m_clock;
    Job<void> m_job;
    int m_generation = 0;
    int m_pollsEnded = 0;
    std::optional<Clock::WallTime> m_phase;
};

} // namespace EngineAPI
