/*
 * Drives QuitCoordinator through lambdas that count holds and terminations and queue the
 * disconnect requests, with a VirtualClock so the signal time limit is advanced by hand. readState
 * returns the fixture's state field on each call, so a test steers the decision by changing that
 * field between calls. Quit requests, the card's reply, Quit events sent to the application,
 * session-end requests and termination signals are each checked for when they hold, end or wait
 * for the tunnel. The tests also check that once ending, nothing ends twice. The
 * TerminationSignals tests check that one watcher owns the signals at a time and that earlier
 * handlers come back.
 */
#include "App/QuitCoordinator.h"

#include "App/AppState.h"
#include "App/TerminationSignals.h"
#include "support/VirtualClock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTest>

#include <csignal>

using namespace std::chrono_literals;

namespace {

// One connected state with empty metadata, shared by the tests that need a tunnel in use.
const ConnectionState connected = ConnectionState::connected(ConnectionMetadata::make({}));

class QuitCoordinatorTests : public ::testing::Test
{
protected:
    // The tests wait on a condition because a raised signal is seen here only after the event loop
    // has run.
    bool waitFor(const std::function<bool()> &condition) { return QTest::qWaitFor(condition, 5000); }

    // Empty until a test sets it, and an empty state gives the no-state-yet answer.
    std::optional<ConnectionState> state;
    int holds = 0;
    int terminations = 0;
    // The disconnects asked for, each answered by calling it.
    std::vector<std::function<void()>> disconnects;
    VirtualClock clock;
    // The callbacks only record what was asked, so nothing really exits, holds a session or
    // disconnects.
    QuitCoordinator coordinator{
        {
            .readState = [this] { return state; },
            .holdTermination = [this] { ++holds; },
            .terminate = [this] { ++terminations; },
            .disconnect = [this](std::function<void()> done) { disconnects.push_back(done); },
        },
        clock};
};

TEST_F(QuitCoordinatorTests, ARequestEndsAtOnceOrHoldsAsTheRuleSays)
{
    // A tunnel still going down holds the quit: the reply is terminateLater and holdTermination
    // runs once.
    state = ConnectionState::disconnecting();
    EXPECT_EQ(coordinator.requestQuit(), TerminateReply::terminateLater);
    EXPECT_EQ(holds, 1);
    EXPECT_EQ(terminations, 0);
    EXPECT_TRUE(coordinator.isTerminationHeld());

    // Once idle, the same request ends at once through terminate and clears the held flag.
    state = ConnectionState::idle();
    EXPECT_EQ(coordinator.requestQuit(), TerminateReply::terminateNow);
    EXPECT_EQ(terminations, 1);
    EXPECT_FALSE(coordinator.isTerminationHeld());

    // On its way out, a further request (a second click on quit) neither holds nor ends twice.
    state = ConnectionState::connected(ConnectionMetadata::make({}));
    EXPECT_EQ(coordinator.requestQuit(), TerminateReply::terminateNow);
    EXPECT_EQ(terminations, 1);
    EXPECT_EQ(holds, 1);
}

TEST_F(QuitCoordinatorTests, TheCardsAnswerReleasesOrEndsAHeldQuit)
{
    // No held quit: an answer is ignored.
    coordinator.replyToApplicationShouldTerminate(true);
    EXPECT_EQ(terminations, 0);

    state = connected;
    coordinator.requestQuit();
    // A refusal releases the hold without ending, so the next request must hold again.
    coordinator.replyToApplicationShouldTerminate(false);
    EXPECT_FALSE(coordinator.isTerminationHeld());
    EXPECT_EQ(terminations, 0);

    // Asked again (the tray's quit twice): held again, shown again.
    coordinator.requestQuit();
    coordinator.requestQuit();
    // The first request gave one hold and these two gave two more, so a request made while already
    // held still calls holdTermination.
    EXPECT_EQ(holds, 3);
    coordinator.replyToApplicationShouldTerminate(true);
    EXPECT_EQ(terminations, 1);
    // A second yes after termination is ignored, and the counter stays at one.
    coordinator.replyToApplicationShouldTerminate(true);
    EXPECT_EQ(terminations, 1);
}

TEST_F(QuitCoordinatorTests, QuitEventsTheApplicationReceivesPassThroughTheRule)
{
    // Installs the coordinator as an event filter on the application, so Quit events meet the same
    // rule as requestQuit.
    coordinator.watchApplication(*QCoreApplication::instance());
    state = ConnectionState::reconnecting(QStringLiteral("network changed"));
    // Refused by the filter, so it never reaches the application.
    QEvent held(QEvent::Quit);
    // sendEvent returns true because the filter consumed the event, and isAccepted being false
    // marks it refused.
    EXPECT_TRUE(QCoreApplication::sendEvent(QCoreApplication::instance(), &held));
    EXPECT_FALSE(held.isAccepted());
    EXPECT_EQ(holds, 1);

    // Granted: passed on (not sent, so that the test process's event loops stay usable).
    state = ConnectionState::failed(ConnectionError::serverUnreachable());
    QEvent granted(QEvent::Quit);
    // eventFilter is called directly and returns false, which lets the event through. A failed
    // state has no tunnel in use, so there is no hold.
    EXPECT_FALSE(coordinator.eventFilter(QCoreApplication::instance(), &granted));
    EXPECT_EQ(holds, 1);
    // The event itself ends the loop; the callback is not called as well.
    EXPECT_EQ(terminations, 0);

    // Once granted, later quit events pass without asking again.
    state = connected;
    QEvent after(QEvent::Quit);
    EXPECT_FALSE(coordinator.eventFilter(QCoreApplication::instance(), &after));
    EXPECT_EQ(holds, 1);
}

TEST_F(QuitCoordinatorTests, TheSessionsEndIsCancelledOnlyForAHeldQuitTheUserCanBeAskedAbout)
{
    int asked = 0;
    const auto mayInteract = [&asked](bool answer) {
        return [&asked, answer] {
            ++asked;
            return answer;
        };
    };

    // With no state there is nothing to hold, so the session end goes ahead and mayInteract is
    // never called.
    EXPECT_FALSE(coordinator.shouldCancelSessionEnd(mayInteract(true)));
    EXPECT_EQ(asked, 0);

    state = connected;
    // With a tunnel in use and leave to ask, the end is cancelled and the quit held, as
    // requestQuit would do.
    EXPECT_TRUE(coordinator.shouldCancelSessionEnd(mayInteract(true)));
    EXPECT_EQ(holds, 1);
    EXPECT_TRUE(coordinator.isTerminationHeld());

    // Without leave to ask, the session ends, and the quit that follows it is not refused.
    EXPECT_FALSE(coordinator.shouldCancelSessionEnd(mayInteract(false)));
    // Each of the last two requests called the predicate once, and the first had nothing to hold
    // and skipped it.
    EXPECT_EQ(asked, 2);
    QEvent quit(QEvent::Quit);
    EXPECT_FALSE(coordinator.eventFilter(QCoreApplication::instance(), &quit));
    EXPECT_EQ(holds, 1);
}

// A signal ends the run without the card: at once with no tunnel in use, else once the tunnel is down, and
// never later than the limit.
TEST_F(QuitCoordinatorTests, ASignalEndsWithoutAskingOnceTheTunnelIsDownOrTheLimitIsReached)
{
    struct Case
    {
        const char *name;
        int signalNumber;
        std::optional<ConnectionState> state;
        bool heldByTheUserFirst;
        // Whether the test calls the queued done callback before the limit runs out.
        bool disconnectAnswers;
    };
    const Case cases[] = {
        {"no window yet", SIGTERM, std::nullopt, false, false},
        {"signed out", SIGINT, ConnectionState::idle(), false, false},
        {"connected, down in time", SIGTERM, connected, false, true},
        {"connecting, never down", SIGHUP, ConnectionState::connecting(), false, false},
        {"the card up, down in time", SIGINT, connected, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh coordinator for each case, so a run ended in an earlier case does not carry
        // over. Its readState reads the case's own state.
        QuitCoordinator subject{
            {
                .readState = [&c] { return c.state; },
                .holdTermination = [this] { ++holds; },
                .terminate = [this] { ++terminations; },
                .disconnect = [this](std::function<void()> done) { disconnects.push_back(done); },
            },
            clock};
        holds = terminations = 0;
        disconnects.clear();
        if (c.heldByTheUserFirst) {
            subject.requestQuit();
            ASSERT_EQ(holds, 1);
        }
        // Signals reach the coordinator only after watchTerminationSignals succeeds. subject is
        // destroyed at the end of each pass, which frees the signals for the next case's watcher.
        ASSERT_TRUE(subject.watchTerminationSignals());
        std::raise(c.signalNumber);
        // With no state, or a state where no tunnel is in use, the signal is expected to end the
        // run at once. Otherwise one disconnect is expected first.
        const bool tunnelInUse = c.state && AppState::isTunnelInUse(*c.state);
        if (!tunnelInUse) {
            ASSERT_TRUE(waitFor([this] { return terminations == 1; }));
            EXPECT_TRUE(disconnects.empty());
        } else {
            ASSERT_TRUE(waitFor([this] { return disconnects.size() == 1; }));
            EXPECT_EQ(terminations, 0);
            // Just short of the limit nothing has ended yet. An answer here ends the run at once,
            // or else the last millisecond ends it. For example, the connecting case never answers
            // and ends exactly at signalDisconnectLimit.
            clock.advance(QuitCoordinator::signalDisconnectLimit - 1ms);
            EXPECT_EQ(terminations, 0);
            if (c.disconnectAnswers) {
                disconnects.front()();
                EXPECT_EQ(terminations, 1);
            }
            clock.advance(1ms);
            EXPECT_EQ(terminations, 1);
        }
        EXPECT_EQ(holds, c.heldByTheUserFirst ? 1 : 0) << "no card for a signal";
        EXPECT_FALSE(subject.isTerminationHeld());
        // The card's late answer, a later quit or signal end nothing twice.
        subject.replyToApplicationShouldTerminate(true);
        subject.requestQuit();
        if (!disconnects.empty()) {
            disconnects.front()();
        }
        // Advancing a further full limit shows that no leftover timer fires a second termination.
        clock.advance(QuitCoordinator::signalDisconnectLimit);
        EXPECT_EQ(terminations, 1);
        EXPECT_EQ(holds, c.heldByTheUserFirst ? 1 : 0);
    }
}

TEST_F(QuitCoordinatorTests, ASecondSignalEndsAtOnceWithoutWaitingForTheTunnel)
{
    // The first SIGTERM with a tunnel up queues a disconnect and waits; the second skips the wait.
    ASSERT_TRUE(coordinator.watchTerminationSignals());
    state = connected;
    std::raise(SIGTERM);
    ASSERT_TRUE(waitFor([this] { return disconnects.size() == 1; }));
    EXPECT_EQ(terminations, 0);
    std::raise(SIGTERM);
    ASSERT_TRUE(waitFor([this] { return terminations == 1; }));
    // Neither the expired limit nor the late disconnect answer ends the run a second time.
    clock.advance(QuitCoordinator::signalDisconnectLimit);
    disconnects.front()();
    EXPECT_EQ(terminations, 1);
    EXPECT_EQ(holds, 0);
}

TEST(TerminationSignalsTest, OneWatcherAtATimeAndThePreviousHandlersComeBack)
{
    // volatile sig_atomic_t is the type a signal handler may write. It is static so the
    // capture-less lambda can reach it.
    static volatile std::sig_atomic_t previousHandlerRan = 0;
    struct sigaction previous
    {};
    // A capture-less lambda converts to the plain function pointer that sa_handler needs.
    previous.sa_handler = [](int) { previousHandlerRan = 1; };
    sigemptyset(&previous.sa_mask);
    struct sigaction original
    {};
    // Installs a marker handler and keeps the disposition from before it, so the test can put that
    // back at the end.
    ASSERT_EQ(::sigaction(SIGTERM, &previous, &original), 0);

    {
        TerminationSignals first;
        ASSERT_TRUE(first.isActive());
        TerminationSignals second;
        // second finds the signals owned by first and stays inactive.
        EXPECT_FALSE(second.isActive());

        int received = 0;
        QObject::connect(&first, &TerminationSignals::received,
                         [&received](int number) { received = number; });
        std::raise(SIGTERM);
        ASSERT_TRUE(QTest::qWaitFor([&received] { return received != 0; }, 5000));
        EXPECT_EQ(received, SIGTERM);
        // While first watches, the marker handler does not run.
        EXPECT_EQ(previousHandlerRan, 0);
    }

    // With first destroyed, the marker handler runs again, so the disposition from before first
    // was put back.
    std::raise(SIGTERM);
    EXPECT_EQ(previousHandlerRan, 1);
    ::sigaction(SIGTERM, &original, nullptr);

    // With the original disposition restored and no watcher alive, a new watcher takes the signals
    // again.
    TerminationSignals again;
    EXPECT_TRUE(again.isActive());
}

// A hang-up or interrupt that was ignored at start stays ignored (nohup, a background job of a script);
// a request to terminate is handled whatever it was.
TEST(TerminationSignalsTest, SignalsIgnoredAtStartStayIgnoredButTerminationIsAlwaysHandled)
{
    struct Case
    {
        int ignoredAtStart;
        QList<int> expected;
    };
    const Case cases[] = {
        {SIGHUP, {SIGTERM}},
        {SIGINT, {SIGTERM}},
        {SIGTERM, {SIGTERM}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ignoredAtStart);
        struct sigaction ignore
        {};
        // The signal starts out ignored, as it would in a process started under nohup.
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        struct sigaction original
        {};
        ASSERT_EQ(::sigaction(c.ignoredAtStart, &ignore, &original), 0);
        {
            TerminationSignals watcher;
            ASSERT_TRUE(watcher.isActive());
            QList<int> received;
            QObject::connect(&watcher, &TerminationSignals::received,
                             [&received](int number) { received.append(number); });
            // Delivered before raise returns: SIGTERM comes last, so once it is read, all were.
            std::raise(c.ignoredAtStart);
            if (c.ignoredAtStart != SIGTERM) {
                std::raise(SIGTERM);
            }
            ASSERT_TRUE(QTest::qWaitFor([&received] { return received.contains(SIGTERM); }, 5000));
            // Only SIGTERM is reported: an ignored hang-up or interrupt is dropped, while SIGTERM
            // is reported even when it started ignored.
            EXPECT_EQ(received, c.expected);
        }
        struct sigaction after
        {};
        ::sigaction(c.ignoredAtStart, &original, &after);
        // Putting original back returns in after what the destroyed watcher left; SIG_IGN there
        // means the ignored disposition was restored.
        EXPECT_EQ(after.sa_handler, SIG_IGN) << "the disposition it started with is back";
    }
}

} // namespace
