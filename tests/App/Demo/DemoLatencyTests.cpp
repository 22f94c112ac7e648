/*
 * Checks the demo's simulated latency and traffic. DemoLatency gives per-host samples from a
 * profile table, or a steady profile derived from the name for an unlisted host. Its prober waits
 * the sampled latency on the given clock before answering. DemoTraffic gives cumulative upload and
 * download totals by elapsed seconds.
 */
#include "App/Demo/DemoLatency.h"
#include "App/Demo/DemoTraffic.h"
#include "support/AsyncTest.h"
#include "support/VirtualClock.h"
#include "support/VirtualTime.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace std::chrono_literals;

namespace {

using Profiles = std::map<QString, DemoLatency::Profile>;

double milliseconds(Clock::Duration duration)
{
    // Fractional milliseconds, so 1500 microseconds gives 1.5 and the bands below compare as
    // doubles.
    return std::chrono::duration<double, std::milli>(duration).count();
}

} // namespace

// Over an hour of batches half a minute apart: every figure believable, no jump between batches, and only
// the flaky host failing, now and then.
TEST(DemoLatency, SamplesDriftSlowlyWithinABelievableBandAndOnlyAFlakyHostFails)
{
    const DemoLatency latency(
        {{QStringLiteral("near.example"), {30, false}}, {QStringLiteral("far.example"), {180, true}}});
    struct Row
    {
        const char *host;
        double low;
        double high;
        bool mayFail;
    };
    const Row rows[] = {
        {"near.example", 20, 45, false},
        {"far.example", 120, 250, true},
        // Not in the table: a steady profile from its name.
        {"a.example", 15, 280, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.host);
        int failures = 0;
        std::optional<double> previous;
        // A fixed start keeps the samples the same on every run.
        const Clock::WallTime start{std::chrono::seconds(1'800'000'000)};
        // 120 batches 30 s apart cover one hour.
        for (int batch = 0; batch < 120; ++batch) {
            const auto sample = latency.sampleAt(QString::fromLatin1(row.host), start + batch * 30s);
            const double ms = milliseconds(sample.latency);
            EXPECT_GE(ms, row.low);
            EXPECT_LE(ms, row.high);
            if (previous) {
                // Each sample stays within a quarter of the one before, so after 40 ms the next
                // must fall between 30 and 50.
                EXPECT_LT(std::abs(ms - *previous), 0.25 * *previous);
            }
            previous = ms;
            failures += sample.ok ? 0 : 1;
        }
        if (row.mayFail) {
            // The flaky host must fail sometimes, between 11 and 59 of the 120 batches, while
            // steady hosts never fail.
            EXPECT_GT(failures, 10);
            EXPECT_LT(failures, 60);
        } else {
            EXPECT_EQ(failures, 0);
        }
    }
}

// The prober takes the time it reports, reports a failure as the time-out, and a stop as a failure at once.
TEST(DemoLatency, TheProberWaitsWhatItReports)
{
    VirtualClock clock;
    const DemoLatency latency(Profiles{{QStringLiteral("near.example"), {30, false}}});
    const PingService::Prober prober = latency.prober();

    // Sampled at the same wall time the probe starts, so it gives the wait the prober should take.
    const auto expected = latency.sampleAt(QStringLiteral("near.example"), clock.wallNow());
    auto probing = track(prober(QStringLiteral("near.example"), 443, 2s, clock, {}));
    // One millisecond short of the sampled latency the probe is still pending, and 1 ms past it,
    // it has finished.
    VirtualTime::step(clock, expected.latency - 1ms);
    EXPECT_FALSE(probing->done());
    VirtualTime::step(clock, 2ms);
    ASSERT_TRUE(probing->done());
    EXPECT_TRUE(probing->get().ok);
    EXPECT_EQ(probing->get().latency, expected.latency);

    // Port 0 fails, and the failure reports the whole 2 s time-out as its latency.
    auto badPort = track(prober(QStringLiteral("near.example"), 0, 2s, clock, {}));
    VirtualTime::step(clock, 2s);
    ASSERT_TRUE(badPort->done());
    EXPECT_FALSE(badPort->get().ok);
    EXPECT_EQ(badPort->get().latency, Clock::Duration(2s));

    std::stop_source stop;
    auto stopped = track(prober(QStringLiteral("near.example"), 443, 2s, clock, stop.get_token()));
    // Stopped before any virtual time passes; settling alone is enough for it to finish as a
    // failure.
    stop.request_stop();
    VirtualTime::settle();
    ASSERT_TRUE(stopped->done());
    EXPECT_FALSE(stopped->get().ok);
}

TEST(DemoTraffic, TotalsStartAtZeroAndGrowAtBelievableRates)
{
    EXPECT_EQ(DemoTraffic::after(0), DemoTraffic::Totals{});
    DemoTraffic::Totals previous;
    // Over ten minutes, each second adds between 10,000 and 100,000 to upload and between 300,000
    // and 2,000,000 to download.
    for (int second = 1; second <= 600; ++second) {
        const DemoTraffic::Totals totals = DemoTraffic::after(second);
        const qint64 up = totals.upload - previous.upload;
        const qint64 down = totals.download - previous.download;
        EXPECT_GT(up, 10'000) << second;
        EXPECT_LT(up, 100'000) << second;
        EXPECT_GT(down, 300'000) << second;
        EXPECT_LT(down, 2'000'000) << second;
        previous = totals;
    }
}
