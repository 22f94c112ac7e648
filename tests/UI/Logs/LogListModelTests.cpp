/*
 * Tests the list model that mirrors a LogStore for views. Rows arrive only when the store flushes
 * after its delay, and the capacity trims rows from the front. Clearing resets the model, and
 * roles give the formatted time, level, source, message and colour. The fixture records every
 * insert, remove and reset signal, so tests can compare the exact sequence a view would see, while
 * QAbstractItemModelTester checks each change for consistency. A separate test pins the colour of
 * each log level.
 */
#include "UI/Logs/LogListModel.h"

#include "UI/Logs/LogLevelColor.h"
#include "UI/Style/Theme.h"

#include "support/VirtualClock.h"

#include <QAbstractItemModelTester>
#include <QColor>
#include <QDateTime>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

class LogListModelTest : public ::testing::Test
{
protected:
    // Appended lines stay queued in the store until the virtual clock passes flushDelay, so each
    // call makes one flush and one batch of model signals.
    void publish(std::initializer_list<const char *> messages)
    {
        for (const char *message : messages) {
            store.append(LogLine::make(LogLine::Source::app, LogLine::Level::info, message, clock));
        }
        clock.advance(LogStore::flushDelay);
    }
    QStringList rows() const
    {
        QStringList out;
        for (int row = 0; row < model.rowCount(); ++row) {
            out.append(model.index(row).data(LogListModel::messageRole).toString());
        }
        return out;
    }
    // What the view was told, as "insert first-last", "remove first-last" or "reset".
    QStringList changes() const { return m_changes; }

    void SetUp() override
    {
        // The store is set before the signal connections, so only changes made after setup are
        // recorded.
        model.setStore(&store);
        QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                         [this](const QModelIndex &, int f, int l) {
                             m_changes.append(QStringLiteral("insert %1-%2").arg(f).arg(l));
                         });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [this](const QModelIndex &, int f, int l) {
            m_changes.append(QStringLiteral("remove %1-%2").arg(f).arg(l));
        });
        QObject::connect(&model, &QAbstractItemModel::modelReset, [this] { m_changes.append("reset"); });
    }

    VirtualClock clock;
    // A capacity of 3 makes front trimming show up with short lists.
    LogStore store{3, clock};
    LogListModel model;
    // Declared after the model, so it is built after it and destroyed before it; Fatal makes any
    // inconsistent signal end the test.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
    QStringList m_changes;
};

TEST_F(LogListModelTest, InsertsOnFlushRemovesAtTheFrontAtTheCapAndResetsOnClear)
{
    publish({"a", "b"});
    EXPECT_EQ(rows(), (QStringList{"a", "b"}));
    publish({"c", "d"});
    EXPECT_EQ(rows(), (QStringList{"b", "c", "d"}));
    publish({"e", "f", "g", "h"});
    EXPECT_EQ(rows(), (QStringList{"f", "g", "h"}));
    store.clear();
    EXPECT_EQ(model.rowCount(), 0);
    publish({"i"});
    EXPECT_EQ(rows(), QStringList{"i"});
    // With capacity 3, a and b insert rows 0-1. Then c and d are inserted at 2-3, giving four
    // rows, and row 0 is removed. Next e, f, g and h go in at 3-6 for seven rows, and the front
    // four are removed. The clear is a single reset, and i is inserted at 0.
    EXPECT_EQ(changes(), (QStringList{"insert 0-1", "insert 2-3", "remove 0-0", "insert 3-6", "remove 0-3",
                                      "reset", "insert 0-0"}));
}

TEST_F(LogListModelTest, StartsFromTheStoresLinesAndCountsThem)
{
    publish({"a", "b"});
    LogListModel other;
    QSignalSpy count(&other, &LogListModel::countChanged);
    other.setStore(&store);
    // Setting the store takes over the lines already flushed, a move from 0 to 2 rows that emits
    // countChanged once.
    EXPECT_EQ(other.rowCount(), 2);
    EXPECT_EQ(count.size(), 1);
    // Past the capacity the rows grow to 4, then shrink to 3.
    publish({"c", "d"});
    EXPECT_EQ(other.rowCount(), 3);
    EXPECT_EQ(count.size(), 3);

    // A second store that is destroyed while the model still points at it.
    auto gone = std::make_unique<LogStore>(3, clock);
    gone->append(LogLine::make(LogLine::Source::app, LogLine::Level::info, "x", clock));
    clock.advance(LogStore::flushDelay);
    other.setStore(gone.get());
    EXPECT_EQ(other.rowCount(), 1);
    gone.reset();
    // Destroying the store while it is set leaves the model with no rows and a null store.
    EXPECT_EQ(other.rowCount(), 0);
    EXPECT_EQ(other.store(), nullptr);
}

TEST_F(LogListModelTest, RolesShowTimeLevelSourceAndMessage)
{
    const QDateTime local(QDate(2025, 1, 31), QTime(8, 15, 2, 347), Qt::LocalTime);
    LogLine line = LogLine::make(LogLine::Source::singBox, LogLine::Level::warn, "tls handshake slow", clock);
    // The extra 999 microseconds check that the time role truncates to milliseconds, showing 347
    // rather than 348.
    line.timestamp = std::chrono::system_clock::time_point(
        std::chrono::milliseconds(local.toMSecsSinceEpoch()) + std::chrono::microseconds(999));
    store.append(line);
    clock.advance(LogStore::flushDelay);
    const QModelIndex index = model.index(0);
    // The time is shown in local time as hours, minutes, seconds and milliseconds.
    EXPECT_EQ(index.data(LogListModel::timeRole), "08:15:02.347");
    EXPECT_EQ(index.data(LogListModel::levelRole), "warn");
    EXPECT_EQ(index.data(LogListModel::sourceRole), "sing-box");
    EXPECT_EQ(index.data(LogListModel::messageRole), "tls handshake slow");
    const auto names = model.roleNames();
    EXPECT_EQ(names.value(LogListModel::timeRole), "time");
    EXPECT_EQ(names.value(LogListModel::levelRole), "level");
    EXPECT_EQ(names.value(LogListModel::sourceRole), "source");
    EXPECT_EQ(names.value(LogListModel::messageRole), "message");
    EXPECT_EQ(names.value(LogListModel::levelColorRole), "levelColor");
    // The colour role carries the same colour that logLevelColor gives for warn.
    EXPECT_EQ(index.data(LogListModel::levelColorRole).value<QColor>(), QColor(245, 166, 35));
}

TEST(LogLevelColorTest, EachLevelHasItsPaletteColour)
{
    const struct
    {
        LogLine::Level level;
        QColor colour;
    } cases[] = {{LogLine::Level::debug, Theme::Color::muted2()},
                 {LogLine::Level::info, Theme::Color::greenDark()},
                 {LogLine::Level::warn, QColor(245, 166, 35)},
                 {LogLine::Level::error, Theme::Color::red()}};
    // Each level is checked on its own, so a failure names the level by its raw value.
    for (const auto &entry : cases) {
        EXPECT_EQ(logLevelColor(entry.level), entry.colour) << LogLine::rawValue(entry.level).toStdString();
    }
}

} // namespace
