/*
 * Checks LogStore, which queues log lines and publishes them to its visible list in batches. A
 * batch goes out on a timer 120 ms after the first queued line, or at once when the fiftieth line
 * is queued. The visible list keeps only the newest lines up to capacity, each message is cut to a
 * maximum length, and export formats the newest lines including those still queued. A virtual
 * clock drives both the timer and the timestamps, and a signal spy counts each publication.
 */
#include "Core/Logs/LogStore.h"

#include "Core/Utilities/DateFormat.h"
#include "support/VirtualClock.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

namespace {

class LogStoreTest : public ::testing::Test
{
protected:
    // Stamps each line with the fixture's virtual clock so timers and timestamps follow
    // clock.advance.
    LogLine line(const QString &message, LogLine::Level level = LogLine::Level::info)
    {
        return LogLine::make(LogLine::Source::app, level, message, clock);
    }
    QStringList messages() const
    {
        QStringList out;
        for (const LogLine &l : store.lines()) {
            out.append(l.message);
        }
        return out;
    }

    VirtualClock clock;
    // Declared after clock, so the clock already exists when the store is built from it.
    LogStore store{LogStore::defaultCapacity, clock};
    QSignalSpy changes{&store, &LogStore::linesChanged};
};

TEST(LogLineTest, RawValuesAndExactEquality)
{
    const char *sources[] = {"app", "sing-box", "helper", "system"};
    const char *levels[] = {"debug", "info", "warn", "error"};
    // Index i pairs each enum value with its raw spelling, and the conversion must hold both ways.
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(LogLine::rawValue(LogLine::allSources[i]), QLatin1String(sources[i]));
        EXPECT_EQ(LogLine::sourceFromRawValue(QLatin1String(sources[i])), LogLine::allSources[i]);
        EXPECT_EQ(LogLine::rawValue(LogLine::allLevels[i]), QLatin1String(levels[i]));
        EXPECT_EQ(LogLine::levelFromRawValue(QLatin1String(levels[i])), LogLine::allLevels[i]);
    }
    // Raw values must match exactly: a camel-case spelling or a different letter case is rejected.
    EXPECT_EQ(LogLine::sourceFromRawValue("singBox"), std::nullopt);
    EXPECT_EQ(LogLine::levelFromRawValue("Warn"), std::nullopt);

    const LogLine a = LogLine::make(LogLine::Source::app, LogLine::Level::info, "x");
    LogLine b = a;
    EXPECT_EQ(a, b);
    // Equality compares the timestamp down to the nanosecond.
    b.timestamp += 1ns;
    EXPECT_NE(a, b);
    // Each make call gets a fresh id, even when the content is equal.
    EXPECT_NE(LogLine::make(LogLine::Source::app, LogLine::Level::info, "x").id, a.id);
}

TEST_F(LogStoreTest, PublishesOneBatchAfterTheDelayFromTheFirstLine)
{
    store.append(line("0"));
    // The delay counts from the first line: 60 + 59 ms leaves 1 ms to go, and at the 120 ms mark
    // all 49 lines publish as one batch.
    clock.advance(60ms);
    for (int i = 1; i < 49; ++i) {
        store.append(line(QString::number(i)));
    }
    clock.advance(59ms);
    EXPECT_TRUE(store.lines().isEmpty());
    EXPECT_EQ(changes.count(), 0);
    clock.advance(1ms);
    EXPECT_EQ(store.lines().size(), 49);
    EXPECT_EQ(store.lines().first().message, "0");
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(LogStoreTest, FiftiethPendingLinePublishesAtOnce)
{
    for (int i = 0; i < 49; ++i) {
        store.append(line(QString::number(i)));
    }
    EXPECT_TRUE(store.lines().isEmpty());
    // The fiftieth pending line publishes without waiting for the timer.
    store.append(line("49"));
    EXPECT_EQ(store.lines().size(), 50);
    EXPECT_EQ(changes.count(), 1);

    // The forgotten timer still fires at its time and publishes whatever queued since.
    clock.advance(100ms);
    store.append(line("late"));
    // The timer from the first append fires at 120 ms and picks up the line queued at 100 ms;
    // after that no further timer is pending.
    clock.advance(20ms);
    EXPECT_EQ(store.lines().size(), 51);
    EXPECT_EQ(changes.count(), 2);
    clock.advance(200ms);
    EXPECT_EQ(changes.count(), 2);
}

TEST_F(LogStoreTest, ALineAppendedWhileAFlushPublishesIsPublishedByTheNextFlush)
{
    bool logged = false;
    QObject::connect(&store, &LogStore::linesChanged, &store, [&] {
        if (!logged) {
            logged = true;
            // This line is appended from inside the change handler, after the current batch was
            // taken.
            store.append(line("seen the change"));
        }
    });
    store.append(line("first"));
    clock.advance(120ms);
    ASSERT_EQ(messages(), QStringList{"first"});
    clock.advance(120ms);
    // The second line waited for its own 120 ms delay instead of joining the batch being
    // published.
    EXPECT_EQ(messages(), (QStringList{"first", "seen the change"}));
}

TEST_F(LogStoreTest, KeepsTheNewestLinesUpToCapacity)
{
    for (int i = 0; i < 1200; ++i) {
        store.append(line(QString::number(i)));
    }
    clock.advance(200ms);
    ASSERT_EQ(store.lines().size(), 1000);
    EXPECT_EQ(store.lines().first().message, "200");
    EXPECT_EQ(store.lines().last().message, "1199");

    LogStore small(3, clock);
    // The same rule at capacity 3: of a to e, only c, d and e remain.
    for (const char *m : {"a", "b", "c", "d", "e"}) {
        small.append(line(m));
    }
    clock.advance(120ms);
    ASSERT_EQ(small.lines().size(), 3);
    EXPECT_EQ(small.lines().first().message, "c");
}

TEST_F(LogStoreTest, EachLineIsBoundedSoTheCapBoundsTheBytes)
{
    const QString huge(1 << 20, QLatin1Char('x'));
    store.append(line(huge));
    // A message of exactly maxLineLength is kept whole.
    store.append(line(QString(LogStore::maxLineLength, QLatin1Char('y'))));
    clock.advance(120ms);
    ASSERT_EQ(store.lines().size(), 2);
    // The longer message keeps maxLineLength - 1 characters plus an ellipsis, so it is exactly
    // maxLineLength long.
    EXPECT_EQ(store.lines()[0].message,
              QString(LogStore::maxLineLength - 1, QLatin1Char('x')) + QChar(0x2026));
    EXPECT_EQ(store.lines()[1].message.size(), LogStore::maxLineLength);
    // Two maximal lines plus their prefixes stay under this bound.
    EXPECT_LT(store.exportText(10).size(), 2 * LogStore::maxLineLength + 200);
}

TEST_F(LogStoreTest, ExportFormatsTheNewestLinesIncludingQueuedOnes)
{
    clock.setWallOrigin(*parseRfc3339("2025-01-31T08:15:02.347891Z"));
    EXPECT_EQ(store.exportText(200), "");
    store.append(LogLine::make(LogLine::Source::singBox, LogLine::Level::warn, "first", clock));
    clock.advance(120ms);
    store.append(LogLine::make(LogLine::Source::system, LogLine::Level::error, "second", clock));
    ASSERT_EQ(store.lines().size(), 1);

    // Export shows milliseconds, truncated from the microsecond origin. It includes the queued
    // second line, stamped 120 ms later, and joins lines without a trailing newline.
    EXPECT_EQ(store.exportText(200), "2025-01-31T08:15:02.347Z [warn] [sing-box] first\n"
                                     "2025-01-31T08:15:02.467Z [error] [system] second");
    // The count keeps the newest lines, and zero gives empty text.
    EXPECT_EQ(store.exportText(1), "2025-01-31T08:15:02.467Z [error] [system] second");
    EXPECT_EQ(store.exportText(0), "");
}

TEST_F(LogStoreTest, ClearDropsQueuedLinesAndLaterLinesPublishNormally)
{
    store.append(line("kept"));
    clock.advance(120ms);
    store.append(line("queued"));
    store.clear();
    EXPECT_TRUE(store.lines().isEmpty());
    EXPECT_EQ(store.exportText(10), "");
    // The timer left pending by the queued line publishes nothing after clear.
    clock.advance(500ms);
    EXPECT_TRUE(store.lines().isEmpty());

    store.append(line("after"));
    // A line appended after clear starts its own full 120 ms delay.
    clock.advance(119ms);
    EXPECT_TRUE(store.lines().isEmpty());
    clock.advance(1ms);
    EXPECT_EQ(messages(), QStringList{"after"});
}

TEST_F(LogStoreTest, ADestroyedStoreIgnoresItsPendingFlush)
{
    auto doomed = std::make_unique<LogStore>(10, clock);
    doomed->append(line("x"));
    // The flush that fires after destruction must not touch the freed store; the test passes by
    // not crashing.
    doomed.reset();
    clock.advance(200ms);
    SUCCEED();
}

} // namespace
