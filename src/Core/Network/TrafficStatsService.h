#pragma once

#include "Core/Concurrency/Clock.h"
#include "Core/Network/EngineAPIQuery.h"

#include <QObject>
#include <QUrl>

#include <optional>

// Reads the engine's byte counters while the tunnel is up and turns them into totals and rates.
class TrafficStatsService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qint64 totalUplinkBytes READ totalUplinkBytes NOTIFY totalUplinkBytesChanged)
    Q_PROPERTY(qint64 totalDownlinkBytes READ totalDownlinkBytes NOTIFY totalDownlinkBytesChanged)
    Q_PROPERTY(qint64 rateUplinkBps READ rateUplinkBps NOTIFY rateUplinkBpsChanged)
    Q_PROPERTY(qint64 rateDownlinkBps READ rateDownlinkBps NOTIFY rateDownlinkBpsChanged)
    Q_PROPERTY(bool isFresh READ isFresh NOTIFY isFreshChanged)

public:
    struct Snapshot
    {
        qint64 uploadTotal = 0;
        qint64 downloadTotal = 0;
    };

    // baseURL is the engine API's root without a trailing slash; tests point it at a fake engine.
    TrafficStatsService(EngineAPI::SecretProvider secretProvider, Clock &clock = Clock::system(),
                        const QString &baseURL = EngineAPI::defaultBase(), QObject *parent = nullptr);
    ~TrafficStatsService() override;

    qint64 totalUplinkBytes() const { return m_totalUplinkBytes; }
    qint64 totalDownlinkBytes() const { return m_totalDownlinkBytes; }
    qint64 rateUplinkBps() const { return m_rateUplinkBps; }
    qint64 rateDownlinkBps() const { return m_rateDownlinkBps; }
    bool isFresh() const { return m_isFresh; }

    // Polls every interval seconds (plus the time a poll takes), the first poll on the next turn.
    // Does nothing while already running. A negative or NaN interval counts as 0.
    void start(double interval);
    void stop();
    // Polls fall on whole intervals counted from phase from the next one on (the "since" row ticks on
    // whole seconds from the connection's start: both then change in one frame); nothing: they do not.
    void setPhase(std::optional<Clock::WallTime> phase) { m_poll.setPhase(phase); }

    bool isRunning() const { return m_poll.isRunning(); }
    int pollGeneration() const { return m_poll.generation(); }
    int pollsEnded() const { return m_poll.pollsEnded(); }
    const QUrl &url() const { return m_url; }

    // Rate in bytes per second between two counter readings, elapsed seconds raised to 0.001.
    // Never negative (a counter that went down gives 0) and clamped to the 64-bit range.
    static qint64 rate(qint64 current, qint64 previous, Clock::Duration elapsed);

signals:
    void totalUplinkBytesChanged();
    void totalDownlinkBytesChanged();
    void rateUplinkBpsChanged();
    void rateDownlinkBpsChanged();
    // Sent at the end of every update (a reading, a failed read, a stop), once every figure holds its new
    // value: a view of all the figures need only follow this one.
    void isFreshChanged();

private:
    void handle(std::optional<QByteArray> body);
    void apply(const Snapshot &snapshot);
    void setFresh(bool fresh);

    qint64 m_totalUplinkBytes = 0;
    qint64 m_totalDownlinkBytes = 0;
    qint64 m_rateUplinkBps = 0;
    qint64 m_rateDownlinkBps = 0;
    bool m_isFresh = false;
    qint64 m_lastUp = 0;
    qint64 m_lastDown = 0;
    // Monotonic, so that a step of the wall clock cannot produce a bogus rate.
    std::optional<Clock::MonotonicTime> m_lastSampleAt;
    QUrl m_url;
    Clock &m_clock;
    // Last, so that the loop ends before anything it reaches goes away.
    EngineAPI::PollLoop m_poll;
};
