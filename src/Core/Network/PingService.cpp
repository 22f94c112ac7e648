/*
 * Polls TCP latency in batches: start hands startPolling a callback that runs pollOnce per batch;
 * pollOnce awaits measureBatch, which keeps up to maxConcurrentProbes runProbe coroutines going
 * and gathers their results through a shared BatchState, then records them if the loop is still
 * current. record merges results into m_samples and emits once. Cancelling m_pollTask stops the
 * token that every probe of the batch watches.
 */
#include "Core/Network/PingService.h"

#include "Core/Concurrency/Completion.h"
#include "Core/Network/PollInterval.h"

#include <QNetworkProxy>
#include <QTcpSocket>

#include <algorithm>
#include <deque>
#include <memory>

// Shared by measureBatch and its runProbe coroutines; the shared_ptr keeps it alive for probes
// that end after measureBatch has returned on a stop.
struct PingService::BatchState
{
    // Results of ended probes not yet taken by measureBatch.
    std::deque<Result> finished;
    Completion<void> wake;
    // Probes started and not yet ended.
    int inFlight = 0;
};

// An empty prober falls back to tcpProbe.
PingService::PingService(Clock &clock, Prober prober, QObject *parent)
    : QObject(parent), m_clock(clock), m_prober(prober ? std::move(prober) : Prober(&PingService::tcpProbe))
{}

PingService::~PingService()
{
    m_pollTask.cancel();
}

QString PingService::key(const QString &host, int port)
{
    return host + QLatin1Char(':') + QString::number(port);
}

void PingService::start(const std::vector<Target> &targets, double interval)
{
    if (m_pollTask.isValid()) {
        m_pollTask.cancel();
    }
    // An empty Job, so isRunning reports false when no targets follow.
    m_pollTask = {};
    if (targets.empty()) {
        m_samples.clear();
        emit samplesChanged();
        return;
    }
    std::vector<ProbeTarget> probeTargets;
    probeTargets.reserve(targets.size());
    for (const auto &[host, port] : targets) {
        probeTargets.push_back(ProbeTarget{host, port});
    }
    // The lambda holds copies of the targets and prober and a QPointer, so a batch depends neither
    // on start's arguments nor on this still existing.
    m_pollTask =
        startPolling(interval, m_clock,
                     [self = QPointer(this), probeTargets = std::move(probeTargets), clock = &m_clock,
                      prober = m_prober](std::stop_token token) -> std::optional<QCoro::Task<void>> {
                         return pollOnce(self, probeTargets, clock, prober, std::move(token));
                     });
}

void PingService::stop()
{
    m_pollTask.cancel();
    m_pollTask = {};
}

QCoro::Task<void> PingService::pollOnce(QPointer<PingService> self, std::vector<ProbeTarget> targets,
                                        Clock *clock, Prober prober, std::stop_token token)
{
    // Named first: g++ 12 mishandles a temporary argument of a coroutine inside a co_await expression.
    auto batch =
        measureBatch(std::move(targets), probeTimeout, maxConcurrentProbes, *clock, std::move(prober), token);
    const std::vector<Result> results = co_await batch;
    // A batch whose loop was stopped or replaced is dropped.
    if (!token.stop_requested() && self) {
        self->record(results);
    }
}

QCoro::Task<std::vector<PingService::Result>> PingService::measureBatch(std::vector<ProbeTarget> targets,
                                                                        Clock::Duration timeout,
                                                                        int maxConcurrent, Clock &clock,
                                                                        Prober prober, std::stop_token token)
{
    std::vector<Result> results;
    results.reserve(targets.size());
    // At least one and at most the target count or the cap: 10 targets with a cap of 6 start 6 at
    // once, 3 targets start 3, and a cap of 0 still runs one at a time.
    const std::size_t limit = std::max<std::size_t>(1, std::min<std::size_t>(targets.size(), maxConcurrent));
    auto state = std::make_shared<BatchState>();
    std::size_t next = 0;
    for (; next < limit && next < targets.size(); ++next) {
        ++state->inFlight;
        // Not awaited; the probe reports through state.
        runProbe(state, targets[next], timeout, &clock, prober, token);
    }
    while (state->inFlight > 0 || !state->finished.empty()) {
        if (state->finished.empty()) {
            // A new Completion for each wait: finished was just seen empty, so this waits for the
            // next probe to end.
            state->wake = Completion<void>();
            co_await state->wake;
            continue;
        }
        results.push_back(std::move(state->finished.front()));
        state->finished.pop_front();
        // The probes still in flight see the same stop and end at once.
        if (token.stop_requested()) {
            co_return results;
        }
        // Each result taken frees a slot for the next target, keeping at most limit probes in
        // flight.
        if (next < targets.size()) {
            ++state->inFlight;
            runProbe(state, targets[next++], timeout, &clock, prober, token);
        }
    }
    co_return results;
}

QCoro::Task<void> PingService::runProbe(std::shared_ptr<BatchState> state, ProbeTarget target,
                                        Clock::Duration timeout, Clock *clock, Prober prober,
                                        std::stop_token token)
{
    auto measuring = prober(target.host, target.port, timeout, *clock, std::move(token));
    Sample sample = co_await measuring;
    --state->inFlight;
    // Pushed before wake is resolved, so measureBatch finds it when it resumes.
    state->finished.push_back(Result{key(target.host, target.port), std::move(sample)});
    state->wake.resolve();
}

QCoro::Task<PingService::Sample> PingService::tcpProbe(QString host, int port, Clock::Duration timeout,
                                                       Clock &clockRef, std::stop_token token)
{
    Clock *clock = &clockRef;
    const Clock::MonotonicTime startedAt = clock->monotonicNow();
    // A failure reports the time elapsed so far as its latency.
    const auto failedNow = [clock, startedAt] {
        return Sample{clock->monotonicNow() - startedAt, clock->wallNow(), false};
    };
    // No endpoint can have such a port.
    if (port < 1 || port > 65535 || token.stop_requested()) {
        co_return failedNow();
    }

    const std::unique_ptr<QTcpSocket, void (*)(QTcpSocket *)> socket(new QTcpSocket(), [](QTcpSocket *s) {
        s->abort();
        s->deleteLater();
    });
    socket->setProxy(QNetworkProxy::NoProxy);

    // The first of ready, failure, time-out and cancellation wins; the others find it resolved.
    Completion<Sample> outcome;
    QTcpSocket *raw = socket.get();
    QObject::connect(raw, &QTcpSocket::connected, raw, [outcome, clock, startedAt] {
        outcome.resolve(Sample{clock->monotonicNow() - startedAt, clock->wallNow(), true});
    });
    QObject::connect(raw, &QAbstractSocket::errorOccurred, raw,
                     [outcome, failedNow](QAbstractSocket::SocketError) { outcome.resolve(failedNow()); });
    // A time-out reports exactly the time-out as latency, not the elapsed time.
    const TimerHandle timer = clock->singleShot(timeout, [outcome, clock, timeout] {
        outcome.resolve(Sample{timeout, clock->wallNow(), false});
    });
    const std::stop_callback onStop(token, [outcome, failedNow] { outcome.resolve(failedNow()); });

    raw->connectToHost(host, static_cast<quint16>(port));
    Sample sample = co_await outcome;
    // Stops the timer when another outcome won first.
    timer.cancel();
    // The socket is closed and released by its deleter, whatever the outcome.
    co_return sample;
}

void PingService::supplySamples(const Samples &samples)
{
    record(std::vector<Result>(samples.begin(), samples.end()));
}

void PingService::record(const std::vector<Result> &results)
{
    if (results.empty()) {
        return;
    }
    // Builds the new map aside and assigns it once: targets missing from results keep their
    // earlier samples, and a repeated key ends with its last sample.
    Samples updated = m_samples;
    for (const auto &[resultKey, sample] : results) {
        updated[resultKey] = sample;
    }
    m_samples = std::move(updated);
    emit samplesChanged();
}
