/*
 * Drives the logs screen over the connection's own LogStore. The screen opens at the oldest line,
 * follows new lines even when the store is full, confirms a copy for a limited time and empties on
 * clear. It also retranslates when the language changes. SetUp only builds the state, so a test
 * can fill the log before calling load.
 */
#include "App/AppState.h"
#include "UI/Shared/CopyConfirmation.h"

#include "UI/Fixtures/ScreenFixture.h"

#include <QQuickItem>

#include <cmath>

// The logs screen over the application state's own log, on the state's virtual clock.
class QmlLogsView : public ScreenFixture
{
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        makeState();
    }

    void load() { loadScreen("LogsView", QSize(520, 360)); }

    // The screen reads this same store, so lines appended here reach it.
    LogStore &log() { return state->connection().logStore(); }
    // Appends and waits for the store's flush and the view's scroll after it.
    void appendLines(int count, const QString &prefix)
    {
        for (int i = 0; i < count; ++i) {
            log().append(LogLine::make(LogLine::Source::singBox, LogLine::Level::warn,
                                       prefix + QString::number(i), clock));
        }
        // Advancing by flushDelay publishes the batch, and processing events then lets the list
        // lay out and scroll.
        step(LogStore::flushDelay);
        QCoreApplication::processEvents();
    }
    // The newest row's bottom edge is at the list's bottom edge.
    bool atEnd() const
    {
        const auto number = [this](const char *name) {
            return harness->property("logList", name).toDouble();
        };
        // contentY plus the visible height, less originY, gives the bottom of what is shown. It
        // must match contentHeight to within a pixel, for example 900 + 360 - 0 against 1260.
        // originY is subtracted because it need not stay at 0.
        return std::abs(number("contentY") + number("height") - number("originY") - number("contentHeight")) <
               1;
    }
    bool atStart() const { return harness->property("logList", "atYBeginning").toBool(); }
};

TEST_F(QmlLogsView, OpensAtTheOldestLineAndFollowsNewLinesAtTheStoresCap)
{
    // Clearing first makes the store hold exactly the lines added here.
    log().clear();
    appendLines(LogStore::defaultCapacity, QStringLiteral("old "));
    ASSERT_EQ(log().lines().size(), LogStore::defaultCapacity);
    load();
    // Opening on a full log does not scroll, so the view stays at the top.
    EXPECT_TRUE(atStart());
    EXPECT_FALSE(atEnd());

    appendLines(3, QStringLiteral("new "));
    // At capacity the three new lines push out three old ones, so the count stays the same and
    // only the newest line changes.
    EXPECT_EQ(log().lines().size(), LogStore::defaultCapacity);
    EXPECT_TRUE(atEnd());

    // A burst within the animation gap and a line after a pause: still at the newest line each time.
    step(std::chrono::milliseconds(500));
    // This flush comes half a second after the last scroll and jumps, while the one after the
    // one-second pause animates. Both must end at the newest row.
    appendLines(1, QStringLiteral("burst "));
    EXPECT_TRUE(atEnd());
    step(std::chrono::seconds(1));
    appendLines(1, QStringLiteral("later "));
    EXPECT_TRUE(atEnd());
    EXPECT_EQ(log().lines().last().message, QStringLiteral("later 0"));
}

TEST_F(QmlLogsView, CopyConfirmsForOneAndAHalfSecondsAndClearEmptiesTheLog)
{
    appendLines(2, QStringLiteral("line "));
    load();
    // The log is not cleared first, and EXPECT_GE allows rows besides these two.
    EXPECT_EQ(harness->visibleCount(QStringLiteral("emptyLogText")), 0);
    EXPECT_GE(harness->visibleCount(QStringLiteral("logRow")), 2);

    harness->click(QStringLiteral("copyButton"));
    ASSERT_EQ(clipboard.texts.size(), 1);
    EXPECT_TRUE(clipboard.texts.first().contains(QStringLiteral("line 1")));
    EXPECT_EQ(harness->property("copyButton", "text").toString(), QStringLiteral("copied"));
    // Once the confirmation's reset delay passes on the virtual clock, the button text goes back.
    step(CopyConfirmation::resetDelay);
    EXPECT_EQ(harness->property("copyButton", "text").toString(), QStringLiteral("copy"));

    harness->click(QStringLiteral("clearButton"));
    EXPECT_TRUE(log().lines().isEmpty());
    EXPECT_EQ(harness->visibleCount(QStringLiteral("emptyLogText")), 1);
    // With no lines there is nothing to copy or clear, so both buttons are disabled.
    EXPECT_FALSE(harness->property("copyButton", "enabled").toBool());
    EXPECT_FALSE(harness->property("clearButton", "enabled").toBool());
}

TEST_F(QmlLogsView, TextsFollowTheLanguage)
{
    load();
    // The loaded screen changes its texts in place when the raw language setting changes.
    state->setAppLanguageRaw(QStringLiteral("chinese"));
    EXPECT_EQ(harness->property("clearButton", "text").toString(), QString::fromUtf8("清除"));
    EXPECT_EQ(harness->property("redactionNote", "text").toString(),
              QString::fromUtf8("日志已脱敏：令牌、密码和 UUID 会被隐藏。"));
}
