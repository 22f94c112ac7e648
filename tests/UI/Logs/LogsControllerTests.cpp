/*
 * Tests how the logs screen follows new lines. LogFollower uses the newest line and the time since
 * the last scroll to choose between staying, jumping and animating. LogsController applies that
 * choice to a store's flushes through its scrollToNewest signal. Other tests check that clearing
 * keeps the follower's timing and that copying puts the newest lines on the clipboard, including
 * lines not yet flushed.
 */
#include "UI/Logs/LogsController.h"

#include "UI/Fixtures/ViewFakes.h"
#include "support/VirtualClock.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

TEST(LogFollowerTest, AnimatesAfterAQuietSpellAndJumpsWithinIt)
{
    const Clock::MonotonicTime start{std::chrono::hours(1)};
    const auto lines = [](int n) {
        QList<LogLine> list;
        for (int i = 0; i < n; ++i) {
            list.append(LogLine::make(LogLine::Source::app, LogLine::Level::info, QString::number(i)));
        }
        return list;
    };
    const QList<LogLine> shown = lines(3);
    LogFollower follower(shown);
    // The follower was built with these very lines, so an unchanged newest line counts as nothing
    // new.
    EXPECT_EQ(follower.linesChanged(shown, start), LogFollower::Scroll::stay) << "opening does not scroll";
    EXPECT_EQ(follower.linesChanged({}, start), LogFollower::Scroll::stay) << "an empty log does not scroll";

    const struct
    {
        std::chrono::milliseconds sincePrevious;
        LogFollower::Scroll expected;
    } steps[] = {
        {0ms, LogFollower::Scroll::animate}, // the first scroll after opening
        {500ms, LogFollower::Scroll::jump},    {750ms, LogFollower::Scroll::jump},
        {751ms, LogFollower::Scroll::animate}, {1000ms, LogFollower::Scroll::animate},
    };
    // Each step's time is measured from the previous call, which always scrolled. At 500 and 750
    // ms after a scroll the follower jumps, and from 751 ms on it animates, so the quiet spell
    // runs to 750 ms inclusive.
    Clock::MonotonicTime now = start;
    for (const auto &step : steps) {
        now += step.sincePrevious;
        // lines(3) builds new lines on each call, and the follower treats them as new even though
        // the count never changes.
        EXPECT_EQ(follower.linesChanged(lines(3), now), step.expected) << step.sincePrevious.count();
    }
}

class LogsControllerTest : public ::testing::Test
{
protected:
    void append(int count, const QString &prefix = QStringLiteral("line"))
    {
        for (int i = 0; i < count; ++i) {
            store.append(LogLine::make(LogLine::Source::app, LogLine::Level::info,
                                       prefix + QString::number(i), clock));
        }
    }
    // Scrolls so far: true for an animated one.
    QList<bool> scrolls() const
    {
        QList<bool> out;
        for (const QList<QVariant> &args : scrollSpy) {
            out.append(args[0].toBool());
        }
        return out;
    }

    VirtualClock clock;
    LogStore store{LogStore::defaultCapacity, clock};
    FakeClipboard clipboard;
    LogsController controller{clock, clipboard};
    QSignalSpy scrollSpy{&controller, &LogsController::scrollToNewest};
};

TEST_F(LogsControllerTest, FollowsNewLinesByTheNewestIdentifierEvenAtTheCap)
{
    LogStore full(3, clock);
    for (int i = 0; i < 3; ++i) {
        full.append(LogLine::make(LogLine::Source::app, LogLine::Level::info, "old", clock));
    }
    clock.advance(LogStore::flushDelay);
    // Taking over a store that already holds lines does not scroll.
    controller.setStore(&full);
    EXPECT_TRUE(scrolls().isEmpty());

    // Flushes 0.5 s apart jump; a flush 1 s after the last scroll animates again. The count stays 3.
    const std::chrono::milliseconds gaps[] = {0ms, 500ms, 1000ms};
    for (const auto gap : gaps) {
        clock.advance(gap);
        full.append(LogLine::make(LogLine::Source::app, LogLine::Level::info, "new", clock));
        full.append(LogLine::make(LogLine::Source::app, LogLine::Level::info, "new", clock));
        clock.advance(LogStore::flushDelay);
    }
    // The first flush animates. The second comes 500 ms plus flushDelay after it and jumps, and
    // the third comes 1000 ms plus flushDelay later and animates. Comparing counts would miss all
    // three, since the store stays at 3.
    EXPECT_EQ(scrolls(), (QList<bool>{true, false, true}));
    EXPECT_EQ(controller.model()->rowCount(), 3);
}

TEST_F(LogsControllerTest, ClearEmptiesTheLogWithoutScrollingAndKeepsTheLastScrollTime)
{
    controller.setStore(&store);
    append(2);
    clock.advance(LogStore::flushDelay);
    // Clearing empties the store itself, not only the model.
    controller.clear();
    EXPECT_TRUE(store.lines().isEmpty());
    EXPECT_EQ(controller.model()->rowCount(), 0);
    // If clear reset the last scroll time, the next line would count as the first after opening
    // and animate.
    clock.advance(300ms);
    append(1);
    clock.advance(LogStore::flushDelay);
    // 0.42 s after the scroll before the clear: within the quiet spell, so a jump.
    EXPECT_EQ(scrolls(), (QList<bool>{true, false}));
}

TEST_F(LogsControllerTest, CopyCarriesTheNewestThousandLinesIncludingQueuedOnes)
{
    controller.setStore(&store);
    // The first 1000 lines are flushed and the next five stay queued, so lines() still reports
    // 1000.
    append(1000, QStringLiteral("published"));
    clock.advance(LogStore::flushDelay);
    append(5, QStringLiteral("queued"));
    ASSERT_EQ(store.lines().size(), 1000);
    controller.copy();
    EXPECT_TRUE(controller.copied());
    ASSERT_EQ(clipboard.texts.size(), 1);
    const QStringList lines = clipboard.texts.first().split(QLatin1Char('\n'));
    // The copy takes copyLimit lines out of 1005, so published0 to published4 drop off and the
    // text runs from published5 through queued4.
    ASSERT_EQ(lines.size(), LogsController::copyLimit);
    EXPECT_TRUE(lines.first().endsWith(QStringLiteral("] published5")));
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("] queued4")));
    // The copied text is the store's own export of its newest 1000 lines.
    EXPECT_EQ(clipboard.texts.first(), store.exportText(1000));
}

} // namespace
