/*
 * Polls the engine's /connections endpoint through an EngineAPI::PollLoop and turns the
 * uploadTotal and downloadTotal counters of each body into totals and per-second rates. handle
 * parses a body and passes a good reading to apply; anything else only marks the figures stale.
 * apply needs a previous reading, kept with its monotonic time, before it can set rates, so the
 * first reading after construction or a stop sets only the totals. stop clears every figure and
 * forgets the previous reading.
 */
#include "Core/Network/TrafficStatsService.h"

#include "Core/Utilities/Json.h"

#include <algorithm>
#include <cmath>
#include <limits>

TrafficStatsService::TrafficStatsService(EngineAPI::SecretProvider secretProvider, Clock &clock,
                                         const QString &baseURL, QObject *parent)
    : QObject(parent), m_url(baseURL + QStringLiteral("/connections")), m_clock(clock),
      m_poll(std::move(secretProvider), clock)
{}

TrafficStatsService::~TrafficStatsService() = default;

void TrafficStatsService::start(double interval)
{
    m_poll.start(this, m_url, &TrafficStatsService::handle, interval);
}

void TrafficStatsService::stop()
{
    m_poll.stop();
    m_totalUplinkBytes = 0;
    emit totalUplinkBytesChanged();
    m_totalDownlinkBytes = 0;
    emit totalDownlinkBytesChanged();
    m_rateUplinkBps = 0;
    emit rateUplinkBpsChanged();
    m_rateDownlinkBps = 0;
    emit rateDownlinkBpsChanged();
    // Last, so that isFreshChanged, which a view may follow alone, fires once every figure is
    // already zero.
    setFresh(false);
    // Forgetting the previous reading keeps the next start from computing a rate across the
    // stopped time.
    m_lastUp = 0;
    m_lastDown = 0;
    m_lastSampleAt.reset();
}

void TrafficStatsService::handle(std::optional<QByteArray> body)
{
    // No body, a body that is not a JSON object, or a counter that requiredInt rejects all leave
    // this empty; the JsonError is swallowed.
    std::optional<Snapshot> snapshot;
    if (body) {
        if (const auto object = Json::parseObject(*body)) {
            try {
                snapshot = Snapshot{Json::requiredInt(*object, QStringLiteral("uploadTotal")),
                                    Json::requiredInt(*object, QStringLiteral("downloadTotal"))};
            } catch (const Json::JsonError &) {
            }
        }
    }
    if (snapshot) {
        apply(*snapshot);
    } else {
        setFresh(false);
    }
}

qint64 TrafficStatsService::rate(qint64 current, qint64 previous, Clock::Duration elapsed)
{
    // Example: 1,500,000 more bytes over 0.5 s gives 3,000,000 B/s; an elapsed time of zero is
    // raised to 1 ms instead of dividing by zero.
    const double seconds = std::max(std::chrono::duration<double>(elapsed).count(), 0.001);
    // The difference of two 64-bit counters can overflow 64 bits, so it is taken in floating point.
    const double difference =
        static_cast<double>(static_cast<long double>(current) - static_cast<long double>(previous));
    const double perSecond = difference / seconds;
    // Also catches NaN and a counter that went down, such as after an engine restart.
    if (!(perSecond > 0)) {
        return 0;
    }
    // 2^63, the first value past the 64-bit range.
    constexpr double ceiling = 9223372036854775808.0;
    if (perSecond >= ceiling) {
        return std::numeric_limits<qint64>::max();
    }
    return static_cast<qint64>(perSecond);
}

void TrafficStatsService::apply(const Snapshot &snapshot)
{
    const Clock::MonotonicTime now = m_clock.monotonicNow();
    // Without a previous reading the rates keep their values, which are zero after a stop or at
    // construction.
    if (m_lastSampleAt) {
        const Clock::Duration elapsed = now - *m_lastSampleAt;
        m_rateUplinkBps = rate(snapshot.uploadTotal, m_lastUp, elapsed);
        emit rateUplinkBpsChanged();
        m_rateDownlinkBps = rate(snapshot.downloadTotal, m_lastDown, elapsed);
        emit rateDownlinkBpsChanged();
    }
    m_totalUplinkBytes = snapshot.uploadTotal;
    emit totalUplinkBytesChanged();
    m_totalDownlinkBytes = snapshot.downloadTotal;
    emit totalDownlinkBytesChanged();
    // Kept apart from the totals so that the next reading's rate is measured from this one.
    m_lastUp = snapshot.uploadTotal;
    m_lastDown = snapshot.downloadTotal;
    m_lastSampleAt = now;
    setFresh(true);
}

void TrafficStatsService::setFresh(bool fresh)
{
    m_isFresh = fresh;
    emit isFreshChanged();
}
