/*
 * Checks the footer rules and the selector controller. The controller stores the chosen server
 * through one injected action and runs refreshes through another, keeping a selection notice and a
 * refresh notice from which it publishes the footer's text, symbol and visibility. The fixture
 * records each stored id in writes and parks each refresh as an unresolved Completion in pending,
 * so a test decides when and how a refresh ends by calling answer. The VirtualClock lets the
 * notice timers be stepped without real waiting, and TearDown resolves whatever is left so no
 * coroutine stays suspended.
 */
#include "UI/ServerSelector/ServerSelectorController.h"
#include "UI/ServerSelector/ServerSelectorFooter.h"

#include "Core/Concurrency/Completion.h"
#include "support/VirtualClock.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {

// Expected English texts, compared against what the controller produces.
const QString saved = QStringLiteral("saved. reconnect to switch immediately.");
const QString refreshing = QStringLiteral("refreshing servers…");
const QString refreshed = QStringLiteral("servers refreshed.");
const QString refreshFailed = QStringLiteral("couldn't refresh servers. check your connection or logs.");
const QString footerDefault = QStringLiteral("choose a server, then Done when finished.");

// Adapts a Completion into the Task the refresh action must return; the task finishes when the
// test resolves the completion.
QCoro::Task<bool> awaitOutcome(Completion<bool> outcome)
{
    co_return co_await outcome;
}

std::string text(const QString &value)
{
    return value.toStdString();
}

// The selector's surroundings: the stored setting and a service whose refreshes the test answers.
class ServerSelectorControllerTest : public ::testing::Test
{
protected:
    std::unique_ptr<ServerSelectorController> makeController()
    {
        ServerSelectorController::Actions actions;
        actions.writePreferredServerID = [this](const QString &id) { writes.append(id); };
        // Each call appends a new completion and awaits the back one, so the front of pending is
        // always the oldest refresh.
        actions.refreshServers = [this] {
            pending.emplace_back();
            return awaitOutcome(pending.back());
        };
        // The controller is handed the fixture's clock, which is how advancing that clock fires
        // its notice timers.
        auto made = std::make_unique<ServerSelectorController>(std::move(actions), clock);
        made->setLanguage(AppLanguage::english);
        return made;
    }
    // Refreshes left unanswered would never end.
    void TearDown() override
    {
        while (!pending.empty()) {
            answer(false);
        }
    }
    // Answers the oldest unanswered refresh.
    void answer(bool succeeded)
    {
        pending.front().resolve(succeeded);
        pending.pop_front();
        // Draining runs the continuations queued by the resolution, so the controller already
        // reflects the outcome when answer returns.
        VirtualClock::drain();
    }

    VirtualClock clock;
    QStringList writes;
    std::deque<Completion<bool>> pending;
    // Declared last because members are initialised in declaration order, so the clock, writes and
    // pending it captures exist before it is made.
    std::unique_ptr<ServerSelectorController> controller = makeController();
};

TEST(ServerSelectorFooterTest, SelectionNoticeWinsThenRefreshNoticeThenTheHint)
{
    struct Case
    {
        std::optional<QString> selection;
        std::optional<QString> refresh;
        bool hasDone;
        QString message;
        QString symbol;
        bool shown;
    };
    // For message and symbol, the selection notice takes precedence over a refresh notice. The
    // footer is shown when either notice exists or done is present; with none of these it is
    // hidden behind the default hint.
    const Case cases[] = {
        {std::nullopt, std::nullopt, false, footerDefault, "info.circle.fill", false},
        {std::nullopt, std::nullopt, true, footerDefault, "info.circle.fill", true},
        {std::nullopt, refreshing, false, refreshing, "info.circle.fill", true},
        {saved, std::nullopt, false, saved, "checkmark.circle.fill", true},
        {saved, refreshFailed, true, saved, "checkmark.circle.fill", true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ServerSelector::footerMessage(c.selection, c.refresh, AppLanguage::english), c.message);
        EXPECT_EQ(ServerSelector::footerSymbol(c.selection), c.symbol);
        EXPECT_EQ(ServerSelector::footerShown(c.selection, c.refresh, c.hasDone), c.shown);
    }
    EXPECT_EQ(ServerSelector::footerMessage(std::nullopt, std::nullopt, AppLanguage::chinese),
              "请选择服务器，完成后点击完成。");
}

TEST_F(ServerSelectorControllerTest, ChoosingStoresTheIdOrEmptyTextAndKeepsTheNoticeWhileTheViewLives)
{
    EXPECT_EQ(text(controller->footerMessage()), text(footerDefault));
    EXPECT_FALSE(controller->footerShown());

    controller->selectServer(QStringLiteral("tokyo-1"));
    controller->selectAutomatic();
    // Automatic selection is stored as empty text.
    EXPECT_EQ(writes, QStringList({"tokyo-1", ""}));
    EXPECT_EQ(text(controller->selectionNotice()), text(saved));
    EXPECT_EQ(text(controller->footerMessage()), text(saved));
    EXPECT_EQ(text(controller->footerSymbol()), "checkmark.circle.fill");
    EXPECT_TRUE(controller->footerShown());

    // No timer clears it, and a refresh notice does not push it out of the footer.
    clock.advance(1h);
    controller->refresh();
    EXPECT_EQ(text(controller->footerMessage()), text(saved));
    EXPECT_EQ(pending.size(), 1u);
    // Refreshing stores nothing, so writes still holds only the two selections.
    EXPECT_EQ(writes.size(), 2);

    // A fresh view starts without notices.
    controller = makeController();
    EXPECT_EQ(text(controller->footerMessage()), text(footerDefault));
}

TEST_F(ServerSelectorControllerTest, NoticesAreWrittenInTheCurrentLanguage)
{
    controller->setLanguage(AppLanguage::chinese);
    EXPECT_EQ(text(controller->title()), "服务器");
    EXPECT_EQ(text(controller->doneText()), "完成");
    EXPECT_EQ(text(controller->refreshText()), "刷新");
    controller->refresh();
    EXPECT_EQ(text(controller->refreshNotice()), "正在刷新服务器…");
    answer(true);
    EXPECT_EQ(text(controller->refreshNotice()), "服务器已刷新。");
    controller->refresh();
    answer(false);
    EXPECT_EQ(text(controller->refreshNotice()), "无法刷新服务器。请检查网络或日志。");
    controller->selectAutomatic();
    EXPECT_EQ(text(controller->selectionNotice()), "已保存。重新连接后会立即切换。");
}

TEST_F(ServerSelectorControllerTest, ASecondPressWhileRefreshingMakesNoSecondRequest)
{
    // The spy counts changes of isRefreshing: one when the refresh starts and one when it ends,
    // and none for the ignored presses.
    QSignalSpy busy(controller.get(), &ServerSelectorController::isRefreshingChanged);
    controller->refresh();
    controller->refresh();
    // The third press comes after draining, so it is also checked against a refresh that is
    // already underway.
    VirtualClock::drain();
    controller->refresh();
    EXPECT_EQ(pending.size(), 1u);
    EXPECT_TRUE(controller->isRefreshing());
    EXPECT_EQ(text(controller->refreshNotice()), text(refreshing));
    EXPECT_EQ(text(controller->footerMessage()), text(refreshing));

    answer(true);
    EXPECT_FALSE(controller->isRefreshing());
    EXPECT_EQ(busy.count(), 2);
    EXPECT_EQ(text(controller->refreshNotice()), text(refreshed));

    // Once it has ended, the button works again.
    controller->refresh();
    EXPECT_EQ(pending.size(), 1u);
}

TEST_F(ServerSelectorControllerTest, TheOutcomeNoticeClearsAfterThreeSecondsOnTheClock)
{
    // Both outcomes get the same timer: the notice is still there 2999 ms after the answer and
    // gone at 3000 ms.
    for (const bool succeeded : {true, false}) {
        controller->refresh();
        clock.advance(10s);
        EXPECT_EQ(text(controller->refreshNotice()), text(refreshing)) << "the progress notice has no timer";
        answer(succeeded);
        EXPECT_EQ(text(controller->refreshNotice()), text(succeeded ? refreshed : refreshFailed));
        clock.advance(2999ms);
        EXPECT_TRUE(controller->footerShown());
        clock.advance(1ms);
        EXPECT_EQ(text(controller->refreshNotice()), "");
        EXPECT_EQ(text(controller->footerMessage()), text(footerDefault));
        EXPECT_FALSE(controller->footerShown());
    }
}

TEST_F(ServerSelectorControllerTest, ANewerNoticeWithOtherWordsSurvivesAnOlderTimer)
{
    // The first notice reads refreshed and the second reads refreshFailed. When the first timer
    // falls due at 3 s it finds different text and leaves the notice alone; only the second timer,
    // due at 7 s, clears it.
    controller->refresh();
    answer(true); // its timer falls due at 3 s
    clock.advance(1s);
    controller->refresh();
    clock.advance(2s);
    EXPECT_EQ(text(controller->refreshNotice()), text(refreshing));

    clock.advance(1s);
    answer(false); // at 4 s, due at 7 s
    clock.advance(2s);
    EXPECT_EQ(text(controller->refreshNotice()), text(refreshFailed));
    clock.advance(1s);
    EXPECT_EQ(text(controller->refreshNotice()), "");
}

TEST_F(ServerSelectorControllerTest, AnEarlierTimerClearsALaterNoticeOfTheSameText)
{
    // Both outcomes read refreshed. The first timer, due at 3 s, finds the same text and clears
    // it, two seconds before the newer notice's own timer at 5 s.
    controller->refresh();
    answer(true);
    clock.advance(1s);
    controller->refresh();
    clock.advance(1s);
    answer(true); // at 2 s; the first timer, due at 3 s, sees the same text
    clock.advance(1s);
    EXPECT_EQ(text(controller->refreshNotice()), "");
}

TEST_F(ServerSelectorControllerTest, ARefreshThatThrowsEndsLikeAFailedOne)
{
    ServerSelectorController::Actions actions;
    // The action throws before returning a task; the controller must still leave the refreshing
    // state and show the failure notice.
    actions.refreshServers = []() -> QCoro::Task<bool> { throw std::runtime_error("no service"); };
    ServerSelectorController throwing(std::move(actions), clock);
    throwing.setLanguage(AppLanguage::english);
    throwing.refresh();
    VirtualClock::drain();
    EXPECT_FALSE(throwing.isRefreshing());
    EXPECT_EQ(text(throwing.refreshNotice()), text(refreshFailed));
}

// One refresh is answered with its timer still due, and a second is left open when the controller
// is destroyed. Answering that refresh and passing the timer must not reach the destroyed
// controller.
TEST_F(ServerSelectorControllerTest, ARefreshOrTimerOutlivingTheViewDoesNothing)
{
    // The address sanitizer reports any touch of the closed view's controller.
    controller->refresh();
    answer(true);
    controller->refresh();
    controller.reset();
    answer(true);
    clock.advance(5s);
}

TEST_F(ServerSelectorControllerTest, FooterAnnouncesOnlyRealChanges)
{
    QSignalSpy message(controller.get(), &ServerSelectorController::footerMessageChanged);
    QSignalSpy symbol(controller.get(), &ServerSelectorController::footerSymbolChanged);
    QSignalSpy shown(controller.get(), &ServerSelectorController::footerShownChanged);

    // Setting done shows the footer once. The two selections that follow change the message and
    // the symbol once each, because the second produces the same saved notice, and they leave
    // visibility as it was.
    controller->setHasDone(true);
    EXPECT_EQ(shown.count(), 1);
    controller->selectAutomatic();
    controller->selectServer(QStringLiteral("a"));
    EXPECT_EQ(message.count(), 1);
    EXPECT_EQ(symbol.count(), 1);
    EXPECT_EQ(shown.count(), 1);

    controller->setLanguage(AppLanguage::chinese);
    EXPECT_EQ(message.count(), 1) << "a notice keeps the words it was written in";
}

} // namespace
