/*
 * Tests TrafficStatsService and ActiveOutboundService against a FakeEngineAPI that answers real
 * HTTP on loopback, while a VirtualClock drives their poll intervals and request time-outs. Most
 * tests start a poller and wait on real events until a counted number of polls has ended. They
 * then advance virtual time to set off the next poll and check the published totals, rates,
 * freshness, tag and the requests the engine logged. Failures, stop, restart and destruction are
 * each checked for which figures they keep or reset, and for which late answers they ignore. Two
 * plain tests check the rate arithmetic and phasedPause on their own.
 */
#include "Core/Network/ActiveOutboundService.h"
#include "Core/Network/PollInterval.h"
#include "Core/Network/TrafficStatsService.h"
#include "support/AsyncTest.h"
#include "support/FakeEngineAPI.h"
#include "support/VirtualClock.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <limits>

using namespace std::chrono_literals;

namespace {

// Given to both the engine and the provider, so every request carries the matching bearer token
// until a test changes one side.
constexpr const char *secret = "s3cret";

// A fake engine on a free loopback port, both pollers pointed at it, and virtual time for the
// intervals and the request time-out. Network I/O itself is real.
class EnginePollers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Port 0 asks for any free port. baseURL() then carries the port actually bound, and the
        // ASSERT ends the test early if the server could not start.
        ASSERT_TRUE(engine.start(0));
        engine.setSecret(secret);
        // Starting state read back by first samples: tag node-1 on the outbound route, and 1000
        // bytes up and 2000 down on the traffic route.
        engine.setNow("node-1");
        engine.setTotals(1000, 2000);
    }

    // Lets loops and requests ended by the test finish while the clock still exists.
    void TearDown() override { VirtualClock::drain(); }

    // The engine's address with its chosen port, passed to the pollers in place of their default
    // base.
    QString base() const { return QString::fromStdString(engine.baseURL()); }

    // Real events until the poller's n-th poll has ended (answered or failed), then its handling on the
    // main thread.
    template <typename Poller>
    static bool waitForAnswers(const Poller &poller, int n)
    {
        // The waitUntil result is kept so that drain still runs on a time-out. Drain lets the
        // main-thread handling of the last answer finish before any check reads published values.
        const bool answered = waitUntil([&] { return poller.pollsEnded() >= n; });
        VirtualClock::drain();
        return answered;
    }

    // Every request logged on any route since the engine started or was last cleared.
    int requestsSent() const { return int(engine.requests().size()); }

    FakeEngineAPI engine;
    VirtualClock clock;
    // Optional so a test can hand out an empty or an absent secret. The provider reads this member
    // through this on every call, so changes reach pollers that already exist.
    std::optional<QString> providedSecret = QString::fromLatin1(secret);
    EngineAPI::SecretProvider provider = [this] { return providedSecret; };
};

} // namespace

TEST_F(EnginePollers, UrlsAreTheEnginesLoopbackPort)
{
    TrafficStatsService traffic(provider);
    ActiveOutboundService outbound(provider);
    EXPECT_EQ(traffic.url().toString(), QStringLiteral("http://127.0.0.1:9095/connections"));
    EXPECT_EQ(outbound.url().toString(), QStringLiteral("http://127.0.0.1:9095/proxies/auto"));
}

TEST_F(EnginePollers, TrafficPublishesTotalsThenRatesFromTheIntervalBetweenSamples)
{
    TrafficStatsService traffic(provider, clock, base());
    // The first poll goes out at once, with no clock advance. Later polls come every 1 s of
    // virtual time.
    traffic.start(1.0);
    ASSERT_TRUE(waitForAnswers(traffic, 1));
    EXPECT_TRUE(traffic.isFresh());
    EXPECT_EQ(traffic.totalUplinkBytes(), 1000);
    EXPECT_EQ(traffic.totalDownlinkBytes(), 2000);
    EXPECT_EQ(traffic.rateUplinkBps(), 0) << "the first sample sets no rate";
    EXPECT_EQ(engine.requests().front().authorization, std::string("Bearer ") + secret);

    engine.addTraffic(3000, 8000);
    // 999 ms after the first poll still shows one request, and 1 ms more sends the second, so the
    // interval is exactly 1 s.
    clock.advance(999ms);
    EXPECT_EQ(requestsSent(), 1);
    clock.advance(1ms);
    ASSERT_TRUE(waitForAnswers(traffic, 2));
    // Uplink went from 1000 to 4000 in 1 s, giving 3000 B/s; downlink went from 2000 to 10000,
    // giving 8000 B/s.
    EXPECT_EQ(traffic.rateUplinkBps(), 3000);
    EXPECT_EQ(traffic.rateDownlinkBps(), 8000);
    EXPECT_EQ(traffic.totalDownlinkBytes(), 10000);

    // The engine restarted: its counters went down.
    engine.setTotals(10, 20);
    // Only up to the next poll: moving on past its time-out would cut the real request short.
    clock.advance(1s);
    ASSERT_TRUE(waitForAnswers(traffic, 3));
    EXPECT_TRUE(traffic.isFresh());
    // A fall from 4000 to 10 yields rate 0, as in the counter-went-down case below. The totals
    // adopt the engine's new values and the sample still counts as fresh.
    EXPECT_EQ(traffic.rateUplinkBps(), 0);
    EXPECT_EQ(traffic.rateDownlinkBps(), 0);
    EXPECT_EQ(traffic.totalUplinkBytes(), 10);
    EXPECT_EQ(traffic.totalDownlinkBytes(), 20);
}

// rate() divides the counter difference by the elapsed time with truncation and treats anything
// under 1 ms, including negative time, as 1 ms. A negative difference yields 0, and a result
// beyond 64 bits gives max. For example, 1 byte over 400 µs counts as 1 byte per ms, which is 1000
// B/s.
TEST(TrafficRate, DividesByAtLeastAMillisecondAndStaysWithinSixtyFourBits)
{
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    struct Case
    {
        qint64 current, previous;
        Clock::Duration elapsed;
        qint64 expected;
    };
    const Case cases[] = {
        {3000, 1000, 2s, 1000},    {1999, 1000, 1s, 999}, // truncated, not rounded
        {1000, 5000, 1s, 0},                              // counter went down
        {1000, 1000, 0ns, 0},                             // no change, no time
        {1001, 1000, 400us, 1000},                        // 0.4 ms counts as 1 ms
        {max, min, 1s, max},                              // a difference beyond 64 bits
        {max, 0, 1ms, max},                               // a rate beyond 64 bits
        {min, max, 1ms, 0},                               // the most negative difference
        {max, max - 1, -5s, 1000},                        // a clock that went backwards counts as 1 ms
    };
    for (const auto &c : cases) {
        EXPECT_EQ(TrafficStatsService::rate(c.current, c.previous, c.elapsed), c.expected)
            << c.current << " - " << c.previous << " over " << c.elapsed.count() << " ns";
    }
}

// Each failure runs against its own engine, so a rotated secret, forced status, raw body or
// silence never reaches another case or the fixture's engine.
TEST_F(EnginePollers, TrafficFailureMarksStaleAndKeepsTheLastFigures)
{
    struct Failure
    {
        const char *name;
        std::function<void(FakeEngineAPI &)> arrange;
        // Marks the case where the engine holds the request rather than answering, so the test has
        // to move the clock to the time-out.
        bool hangs = false;
    };
    const Failure failures[] = {
        {"401", [](FakeEngineAPI &e) { e.setSecret("rotated"); }},
        {"500", [](FakeEngineAPI &e) { e.setStatus(FakeEngineAPI::trafficPath, 500); }},
        {"missing member",
         [](FakeEngineAPI &e) { e.setRawBody(FakeEngineAPI::trafficPath, R"({"uploadTotal":5})"); }},
        {"fraction",
         [](FakeEngineAPI &e) {
             e.setRawBody(FakeEngineAPI::trafficPath, R"({"uploadTotal":5.5,"downloadTotal":1})");
         }},
        {"not JSON", [](FakeEngineAPI &e) { e.setRawBody(FakeEngineAPI::trafficPath, "<html>"); }},
        {"time-out", [](FakeEngineAPI &e) { e.setSilent(true); }, true},
    };
    for (const auto &failure : failures) {
        SCOPED_TRACE(failure.name);
        FakeEngineAPI fresh;
        ASSERT_TRUE(fresh.start(0));
        fresh.setTotals(1000, 2000);
        TrafficStatsService traffic(provider, clock, QString::fromStdString(fresh.baseURL()));
        traffic.start(1.0);
        // First sample, then 500 up and 700 down over 1 s. Rates 500/700 and totals 1500/2700 are
        // the last good figures that the failure must leave in place.
        ASSERT_TRUE(waitUntil([&] { return traffic.isFresh(); }));
        fresh.addTraffic(500, 700);
        clock.advance(1s);
        ASSERT_TRUE(waitUntil([&] { return traffic.rateDownlinkBps() == 700; }));

        failure.arrange(fresh);
        // A successful read would raise the totals by one. Unchanged totals of 1500 show that the
        // failed answer was thrown away.
        fresh.addTraffic(1, 1);
        clock.advance(1s);
        if (failure.hangs) {
            // The poll went out at the 1 s advance and is now held. It is still fresh at 999 ms
            // after that, and the time-out ends it at 1000 ms.
            ASSERT_TRUE(waitUntil([&] { return fresh.heldRequests() == 1; }));
            clock.advance(999ms);
            EXPECT_TRUE(traffic.isFresh()) << "nothing is known before the time-out";
            clock.advance(1ms);
        }
        ASSERT_TRUE(waitUntil([&] { return !traffic.isFresh(); }));
        EXPECT_EQ(traffic.rateUplinkBps(), 500);
        EXPECT_EQ(traffic.rateDownlinkBps(), 700);
        EXPECT_EQ(traffic.totalUplinkBytes(), 1500);
        // Ends this poller's loop before the next case builds another one on the same clock.
        traffic.stop();
    }
}

TEST_F(EnginePollers, SecondStartKeepsOneLoopAndItsInterval)
{
    TrafficStatsService traffic(provider, clock, base());
    traffic.start(1.0);
    // A second start while running is ignored: the generation stays 1 and the interval stays 1 s,
    // as one 1 s advance gives exactly the second request.
    traffic.start(5.0);
    EXPECT_EQ(traffic.pollGeneration(), 1);
    ASSERT_TRUE(waitForAnswers(traffic, 1));
    clock.advance(1s);
    ASSERT_TRUE(waitForAnswers(traffic, 2));
    EXPECT_EQ(requestsSent(), 2);
}

// Both an empty QString and an absent optional from the provider must produce a request with no
// Authorization header, which this engine then accepts.
TEST_F(EnginePollers, EmptyOrMissingSecretSendsNoAuthorization)
{
    engine.setSecret("");
    for (const std::optional<QString> &given :
         {std::optional<QString>(QString()), std::optional<QString>()}) {
        // Cleared so that front() is the request made in this iteration.
        engine.clearRequests();
        providedSecret = given;
        ActiveOutboundService outbound(provider, clock, base());
        outbound.start(3.0);
        VirtualClock::drain();
        ASSERT_TRUE(waitForAnswers(outbound, 1));
        EXPECT_FALSE(engine.requests().front().authorization.has_value());
        EXPECT_EQ(outbound.currentTag(), QStringLiteral("node-1"));
    }
}

TEST_F(EnginePollers, StopResetsTrafficAndAStaleAnswerChangesNothing)
{
    TrafficStatsService traffic(provider, clock, base());
    traffic.start(1.0);
    ASSERT_TRUE(waitForAnswers(traffic, 1));
    engine.addTraffic(100, 100);
    clock.advance(1s);
    ASSERT_TRUE(waitForAnswers(traffic, 2));
    ASSERT_EQ(traffic.rateUplinkBps(), 100);

    // The third poll is held by the silent engine, so stop runs while it is in flight.
    engine.setSilent(true);
    clock.advance(1s);
    ASSERT_TRUE(waitUntil([&] { return engine.heldRequests() == 1; }));
    traffic.stop();
    EXPECT_FALSE(traffic.isRunning());
    EXPECT_FALSE(traffic.isFresh());
    EXPECT_EQ(traffic.totalUplinkBytes(), 0);
    EXPECT_EQ(traffic.rateUplinkBps(), 0);

    // Started again before the old answer arrives: only the new loop's answer counts, as a first sample.
    traffic.start(1.0);
    // The restarted loop's first poll is the second held request.
    ASSERT_TRUE(waitUntil([&] { return engine.heldRequests() == 2; }));
    engine.setTotals(7000, 9000);
    engine.setSilent(false);
    // Releasing silence answers both held requests. The count of 4 shows that pollsEnded is not
    // reset by stop. Only the new loop's answer is used, as a first sample with no rate.
    ASSERT_TRUE(waitForAnswers(traffic, 4));
    EXPECT_TRUE(traffic.isFresh());
    EXPECT_EQ(traffic.totalUplinkBytes(), 7000);
    EXPECT_EQ(traffic.rateUplinkBps(), 0);
    EXPECT_EQ(traffic.rateDownlinkBps(), 0);
}

TEST_F(EnginePollers, OutboundPublishesOnlyChangesAndKeepsTheTagOnFailure)
{
    ActiveOutboundService outbound(provider, clock, base());
    QSignalSpy changed(&outbound, &ActiveOutboundService::currentTagChanged);
    outbound.start(3.0);
    ASSERT_TRUE(waitForAnswers(outbound, 1));
    EXPECT_EQ(outbound.currentTag(), QStringLiteral("node-1"));
    clock.advance(3s);
    ASSERT_TRUE(waitForAnswers(outbound, 2));
    // The second poll returns node-1 again, so the spy still holds only the first emission.
    EXPECT_EQ(changed.count(), 1) << "the same tag again is no change";

    // A 503 status, a non-string now, a body that is not an object and a wrong secret each leave
    // node-1 in place and emit nothing. The final count of 4 leaves no room for them.
    const std::function<void()> failures[] = {
        [&] { engine.setStatus(FakeEngineAPI::outboundPath, 503); },
        [&] { engine.setRawBody(FakeEngineAPI::outboundPath, R"({"now":5})"); },
        [&] { engine.setRawBody(FakeEngineAPI::outboundPath, "[]"); },
        [&] { engine.setSecret("rotated"); },
    };
    // Polls ended so far. Each 3 s advance adds exactly one.
    int expected = 2;
    for (const auto &fail : failures) {
        fail();
        clock.advance(3s);
        ASSERT_TRUE(waitForAnswers(outbound, ++expected));
        EXPECT_EQ(outbound.currentTag(), QStringLiteral("node-1"));
    }
    // Clears the overrides and restores the secret so the next poll gets the engine's normal
    // outbound answer.
    engine.setStatus(FakeEngineAPI::outboundPath, 0);
    engine.setRawBody(FakeEngineAPI::outboundPath, std::nullopt);
    engine.setSecret(secret);

    // Absent and null both mean no tag.
    engine.omitNow(true);
    clock.advance(3s);
    ASSERT_TRUE(waitForAnswers(outbound, ++expected));
    // A missing now member clears the tag, which counts as the second change.
    EXPECT_FALSE(outbound.currentTag().has_value());
    engine.omitNow(false);
    engine.setNow("node-2");
    clock.advance(3s);
    ASSERT_TRUE(waitForAnswers(outbound, ++expected));
    EXPECT_EQ(outbound.currentTag(), QStringLiteral("node-2"));
    engine.setNow(std::nullopt);
    clock.advance(3s);
    ASSERT_TRUE(waitForAnswers(outbound, ++expected));
    EXPECT_FALSE(outbound.currentTag().has_value());
    // The four changes are node-1, no tag, node-2 and no tag.
    EXPECT_EQ(changed.count(), 4);
}

TEST_F(EnginePollers, OutboundStopClearsTheTagAndIgnoresTheAnswerInFlight)
{
    ActiveOutboundService outbound(provider, clock, base());
    outbound.start(3.0);
    ASSERT_TRUE(waitForAnswers(outbound, 1));
    engine.setSilent(true);
    engine.setNow("node-9");
    clock.advance(3s);
    ASSERT_TRUE(waitUntil([&] { return engine.heldRequests() == 1; }));

    // stop clears the tag at once, even with a poll still held by the engine.
    outbound.stop();
    EXPECT_FALSE(outbound.currentTag().has_value());
    engine.setSilent(false);
    // The released answer ends poll 2 and carries node-9, yet the tag stays empty. The 10 s
    // advance shows that no further poll is sent.
    ASSERT_TRUE(waitForAnswers(outbound, 2));
    clock.advance(10s);
    EXPECT_FALSE(outbound.currentTag().has_value());
    EXPECT_EQ(requestsSent(), 2) << "no loop runs after stop";
}

TEST_F(EnginePollers, DestroyingARunningPollerEndsItsLoop)
{
    // Silent first, so the only request is still held when the poller leaves scope.
    engine.setSilent(true);
    {
        TrafficStatsService traffic(provider, clock, base());
        traffic.start(1.0);
        ASSERT_TRUE(waitUntil([&] { return engine.heldRequests() == 1; }));
    }
    engine.setSilent(false);
    // Once released, the held request finishes with no poller left. The 5 s advance then shows
    // that no loop survived to send another.
    ASSERT_TRUE(waitUntil([&] { return engine.heldRequests() == 0; }));
    clock.advance(5s);
    VirtualClock::drain();
    EXPECT_EQ(requestsSent(), 1);
}

// phasedPause returns the time from the tick's end to the next whole interval counted from the
// phase, in the range (0, interval]. Ending exactly on a boundary gives a full interval, not zero.
// For example, ending 700 ms after the phase gives 300 ms, and ending 1.3 s before it points to
// the boundary 1 s before, giving 300 ms. With 3 s intervals, ending 4 s after the phase points to
// 6 s, giving 2 s.
TEST(PollPhase, APauseEndsOnTheLatestWholeIntervalFromThePhaseWithinOneInterval)
{
    // Only a reference point: every case is placed relative to it.
    const Clock::WallTime phase{std::chrono::seconds(1'800'000'000)};
    struct Case
    {
        Clock::Duration tickEndedAfterPhase;
        Clock::Duration pause;
    };
    const Case cases[] = {
        {2ms, 998ms},      // a quick tick: the next starts a whole second after the last
        {0ms, 1s},         // ended on the phase itself
        {700ms, 300ms},    // ended late in the second
        {1s, 1s},          // a tick that took its whole time-out
        {-300ms, 300ms},   // a phase still ahead counts back the same way
        {-1300ms, 300ms},  //
        {3h + 999ms, 1ms}, // far from the phase
    };
    for (const Case &c : cases) {
        EXPECT_EQ(phasedPause(phase, 1s, phase + c.tickEndedAfterPhase), c.pause)
            << c.tickEndedAfterPhase.count() << " ns after the phase";
    }
    EXPECT_EQ(phasedPause(phase, 3s, phase + 4s), 2s);
}

TEST_F(EnginePollers, PhasedTrafficPollsFallOnWholeSecondsFromThePhase)
{
    TrafficStatsService traffic(provider, clock, base());
    traffic.start(1.0);
    ASSERT_TRUE(waitForAnswers(traffic, 1));
    // The connection started 300 ms ago: its whole seconds lie 700 ms, 1.7 s, ... from now.
    traffic.setPhase(clock.wallNow() - 300ms);
    // Advances by step, then waits 200 ms of real time and reports true if no new request appeared
    // in that window.
    const auto noPollWithin = [&](Clock::Duration step) {
        const int sent = requestsSent();
        clock.advance(step);
        return !waitUntil([&] { return requestsSent() > sent; }, 200ms);
    };
    clock.advance(1s);
    // The pause begun before setPhase still ends 1 s after poll 1. Poll 2 then ends 1.3 s after
    // the phase, so the next pause is 700 ms, and 1 s after that.
    ASSERT_TRUE(waitForAnswers(traffic, 2)) << "the pause begun before the phase runs out as it was";
    EXPECT_TRUE(noPollWithin(699ms));
    clock.advance(1ms);
    ASSERT_TRUE(waitForAnswers(traffic, 3));
    EXPECT_TRUE(noPollWithin(999ms));
    clock.advance(1ms);
    ASSERT_TRUE(waitForAnswers(traffic, 4));

    // Clearing the phase returns the loop to plain 1 s pauses.
    traffic.setPhase(std::nullopt);
    clock.advance(1s);
    ASSERT_TRUE(waitForAnswers(traffic, 5));
}
