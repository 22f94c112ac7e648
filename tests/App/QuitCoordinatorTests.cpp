#include "App/QuitCoordinator.h"

#include "App/TerminationSignals.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTest>

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

namespace {

const ConnectionState connected = ConnectionState::connected(ConnectionMetadata::make({}));

class QuitCoordinatorTests : public ::testing::Test
{
protected:
    bool waitFor(const std::function<bool()> &condition) { return QTest::qWaitFor(condition, 5000); }

    std::optional<ConnectionState> state;
    int holds = 0;
    int terminations = 0;
    std::vector<int> endedBy;
    QuitCoordinator coordinator{{
        .readState = [this] { return state; },
        .holdTermination = [this] { ++holds; },
        .terminate = [this] { ++terminations; },
        .endAtOnce = [this](int signalNumber) { endedBy.push_back(signalNumber); },
    }};
};

TEST_F(QuitCoordinatorTests, ARequestEndsAtOnceOrHoldsAsTheRuleSays)
{
    state = ConnectionState::disconnecting();
    EXPECT_EQ(coordinator.requestQuit(), TerminateReply::terminateLater);
    EXPECT_EQ(holds, 1);
    EXPECT_EQ(terminations, 0);
    EXPECT_TRUE(coordinator.isTerminationHeld());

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
    coordinator.replyToApplicationShouldTerminate(false);
    EXPECT_FALSE(coordinator.isTerminationHeld());
    EXPECT_EQ(terminations, 0);

    // Asked again (the tray's quit twice): held again, shown again.
    coordinator.requestQuit();
    coordinator.requestQuit();
    EXPECT_EQ(holds, 3);
    coordinator.replyToApplicationShouldTerminate(true);
    EXPECT_EQ(terminations, 1);
    coordinator.replyToApplicationShouldTerminate(true);
    EXPECT_EQ(terminations, 1);
}

TEST_F(QuitCoordinatorTests, QuitEventsTheApplicationReceivesPassThroughTheRule)
{
    coordinator.watchApplication(*QCoreApplication::instance());
    state = ConnectionState::reconnecting(QStringLiteral("network changed"));
    // Refused by the filter, so it never reaches the application.
    QEvent held(QEvent::Quit);
    EXPECT_TRUE(QCoreApplication::sendEvent(QCoreApplication::instance(), &held));
    EXPECT_FALSE(held.isAccepted());
    EXPECT_EQ(holds, 1);

    // Granted: passed on (not sent, so that the test process's event loops stay usable).
    state = ConnectionState::failed(ConnectionError::serverUnreachable());
    QEvent granted(QEvent::Quit);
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

    EXPECT_FALSE(coordinator.shouldCancelSessionEnd(mayInteract(true)));
    EXPECT_EQ(asked, 0);

    state = connected;
    EXPECT_TRUE(coordinator.shouldCancelSessionEnd(mayInteract(true)));
    EXPECT_EQ(holds, 1);
    EXPECT_TRUE(coordinator.isTerminationHeld());

    // Without leave to ask, the session ends, and the quit that follows it is not refused.
    EXPECT_FALSE(coordinator.shouldCancelSessionEnd(mayInteract(false)));
    EXPECT_EQ(asked, 2);
    QEvent quit(QEvent::Quit);
    EXPECT_FALSE(coordinator.eventFilter(QCoreApplication::instance(), &quit));
    EXPECT_EQ(holds, 1);
}

TEST_F(QuitCoordinatorTests, ASignalAsksToQuitAndASecondWhileHeldEndsAtOnce)
{
    ASSERT_TRUE(coordinator.watchTerminationSignals());
    state = connected;
    std::raise(SIGTERM);
    ASSERT_TRUE(waitFor([this] { return holds == 1; }));
    EXPECT_TRUE(endedBy.empty());

    std::raise(SIGINT);
    ASSERT_TRUE(waitFor([this] { return !endedBy.empty(); }));
    EXPECT_EQ(endedBy, std::vector<int>{SIGINT});
    EXPECT_EQ(terminations, 0);
}

TEST_F(QuitCoordinatorTests, ASignalCountsFromTheLastAnswer)
{
    ASSERT_TRUE(coordinator.watchTerminationSignals());
    state = connected;
    // Held from the tray: the first signal asks again, the second ends.
    coordinator.requestQuit();
    std::raise(SIGINT);
    ASSERT_TRUE(waitFor([this] { return holds == 2; }));
    EXPECT_TRUE(endedBy.empty());

    // "keep running" starts the count afresh.
    coordinator.replyToApplicationShouldTerminate(false);
    std::raise(SIGINT);
    ASSERT_TRUE(waitFor([this] { return holds == 3; }));
    EXPECT_TRUE(endedBy.empty());
    std::raise(SIGINT);
    ASSERT_TRUE(waitFor([this] { return !endedBy.empty(); }));
}

TEST_F(QuitCoordinatorTests, AQuitUnderWayFinishesInOrderUntilASecondSignal)
{
    ASSERT_TRUE(coordinator.watchTerminationSignals());
    state = ConnectionState::idle();
    coordinator.requestQuit();
    ASSERT_EQ(terminations, 1);

    // The first lets the quit under way finish; only the second cuts it short.
    std::raise(SIGTERM);
    std::raise(SIGTERM);
    ASSERT_TRUE(waitFor([this] { return !endedBy.empty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(endedBy, std::vector<int>{SIGTERM});
    EXPECT_EQ(terminations, 1);
    EXPECT_EQ(holds, 0);
}

TEST(TerminationSignalsTest, OneWatcherAtATimeAndThePreviousHandlersComeBack)
{
    static volatile std::sig_atomic_t previousHandlerRan = 0;
    struct sigaction previous
    {};
    previous.sa_handler = [](int) { previousHandlerRan = 1; };
    sigemptyset(&previous.sa_mask);
    struct sigaction original
    {};
    ASSERT_EQ(::sigaction(SIGTERM, &previous, &original), 0);

    {
        TerminationSignals first;
        ASSERT_TRUE(first.isActive());
        TerminationSignals second;
        EXPECT_FALSE(second.isActive());

        int received = 0;
        QObject::connect(&first, &TerminationSignals::received,
                         [&received](int number) { received = number; });
        std::raise(SIGTERM);
        ASSERT_TRUE(QTest::qWaitFor([&received] { return received != 0; }, 5000));
        EXPECT_EQ(received, SIGTERM);
        EXPECT_EQ(previousHandlerRan, 0);
    }

    std::raise(SIGTERM);
    EXPECT_EQ(previousHandlerRan, 1);
    ::sigaction(SIGTERM, &original, nullptr);

    TerminationSignals again;
    EXPECT_TRUE(again.isActive());
}

TEST(QuitCoordinatorEndTest, EndingAtOnceDiesOfTheSignal)
{
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        QuitCoordinator::dieOfSignal(SIGTERM);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

} // namespace
