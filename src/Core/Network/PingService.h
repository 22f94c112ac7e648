#pragma once

#include "Core/Concurrency/Clock.h"
#include "Core/Concurrency/Job.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <utility>
#include <vector>

// Measures each server's latency as the time a plain TCP connection (no proxy, no payload) takes to
// become ready, in batches with a pause between them, while the tunnel is down.
class PingService : public QObject
{
    Q_OBJECT

public:
    struct Sample
    {
        // From just before the connection started until its outcome was seen (monotonic); on a
        // time-out, the time-out itself.
        Clock::Duration latency{0};
        Clock::WallTime measuredAt;
        bool ok = false;
        bool operator==(const Sample &) const = default;
    };
    // Keyed by key(host, port).
    using Samples = std::map<QString, Sample>;
    using Target = std::pair<QString, int>;
    // Measures one target within the time-out and never fails: a refusal, any error, the time-out and a stop
    // give ok = false. The default connects over TCP (tcpProbe); the demo gives a simulation.
    using Prober = std::function<QCoro::Task<Sample>(QString host, int port, Clock::Duration timeout,
                                                     Clock &clock, std::stop_token token)>;

    static constexpr int maxConcurrentProbes = 6;
    static constexpr std::chrono::seconds probeTimeout{2};

    explicit PingService(Clock &clock = Clock::system(), Prober prober = {}, QObject *parent = nullptr);
    ~PingService() override;

    // The latest sample per target; changes once per batch.
    const Samples &samples() const { return m_samples; }
    // "host:port", the host unchanged.
    static QString key(const QString &host, int port);

    // Replaces any running loop. With targets, measures a batch at once and then again interval
    // seconds after each batch ends; with none, clears the samples and leaves no loop running.
    void start(const std::vector<Target> &targets, double interval);
    // Ends the loop and drops the batch in flight; the samples keep their values.
    void stop();
    bool isRunning() const { return m_pollTask.isValid(); }
    // Records samples as if a batch had measured them: for tests and demonstrations without a network.
    void supplySamples(const Samples &samples);

    // The time a plain TCP connection (no proxy, no payload) takes to become ready; an invalid port fails.
    static QCoro::Task<Sample> tcpProbe(QString host, int port, Clock::Duration timeout, Clock &clock,
                                        std::stop_token token);

signals:
    void samplesChanged();

private:
    struct ProbeTarget
    {
        QString host;
        int port = 0;
    };
    using Result = std::pair<QString, Sample>;
    struct BatchState;

    // One batch, recorded unless the loop was stopped meanwhile.
    static QCoro::Task<void> pollOnce(QPointer<PingService> self, std::vector<ProbeTarget> targets,
                                      Clock *clock, Prober prober, std::stop_token token);
    // Results in completion order. On cancellation, returns what finished so far; probes still in
    // flight are aborted.
    static QCoro::Task<std::vector<Result>> measureBatch(std::vector<ProbeTarget> targets,
                                                         Clock::Duration timeout, int maxConcurrent,
                                                         Clock &clock, Prober prober, std::stop_token token);
    static QCoro::Task<void> runProbe(std::shared_ptr<BatchState> state, ProbeTarget target,
                                      Clock::Duration timeout, Clock *clock, Prober prober,
                                      std::stop_token token);
    void record(const std::vector<Result> &results);

    Samples m_samples;
    Job<void> m_pollTask;
    Clock &m_clock;
    Prober m_prober;
};
