/*
 * Drives the selector as QML over a signed-in application state and checks what the user sees and
 * what gets stored. SetUp loads a three-server list through the stubbed API, stops live pinging
 * and supplies fixed latencies, so row order comes only from the given samples. load builds the
 * QML through a harness, and the helpers read rows and properties by object name. shownOrder sorts
 * the rows it finds by vertical position, which is how the tests observe the ranking.
 */
#include "UI/Shell/InterfaceEngine.h"

#include "App/AppStateHarness.h"
#include "Core/Network/ServerPing.h"
#include "support/PingSamples.h"
#include "support/QmlHarness.h"

#include <QAccessible>
#include <QPointer>
#include <QQmlContext>
#include <QTest>

namespace {

// Expected English texts, compared against what the view shows.
const QString saved = QStringLiteral("saved. reconnect to switch immediately.");
const QString refreshing = QStringLiteral("refreshing servers…");
const QString refreshed = QStringLiteral("servers refreshed.");
const QString footerDefault = QStringLiteral("choose a server, then Done when finished.");

// The pop-up's form: not chromed, with done, counting the presses of done.
const QByteArray popUpSelector = R"(
import QtQuick
import Quorvane.UI
Item {
    property int doneCount: 0
    ServerSelectorView {
        objectName: "selector"
        showsDone: true
        onDone: parent.doneCount += 1
    }
}
)";

} // namespace

// The selector over a signed-in application state whose service lists three servers, each on its own
// ping key, with latency samples the test supplies.
class QmlServerSelector : public AppStateFixture
{
protected:
    void SetUp() override
    {
        AppStateFixture::SetUp();
        storeSession();
        makeState();
        InterfaceEngine::setAppState(state.get());
        // Distinct ports give each server its own ping key. The latencies 40, 90 and 200 agree
        // with the sortOrder, so the first order is a b c.
        servers = {listed("a", 9001, 1), listed("b", 9002, 2), listed("c", 9003, 3)};
        // The list names a as the recommended server.
        api->serverLists.answer = [this] { return ServerListResponse{servers, QStringLiteral("a")}; };
        // Waits until the list has loaded for the current session before anything reads it.
        auto loaded = track(state->refreshServers(false, state->sessionGeneration()));
        ASSERT_TRUE(stepUntil([&] { return loaded->done(); }));
        ASSERT_EQ(state->servers().size(), 3);
        // Nothing listens on those ports; only the samples given here count.
        state->ping().stop();
        supply({{"a", 40}, {"b", 90}, {"c", 200}});
    }

    static ServerSummary listed(const QString &id, int port, qint64 sortOrder)
    {
        // Every listed server shares region jp, fast health and 12% CPU with no RAM figure, which
        // is why the health tooltip reads CPU 12% alone.
        ServerSummary made = server(id, QStringLiteral("127.0.0.1"), port);
        made.sortOrder = sortOrder;
        made.region = QStringLiteral("jp");
        made.healthStatus = ServerHealthStatus::fast;
        made.cpuPct = 12;
        return made;
    }

    void TearDown() override
    {
        // Teardown runs in the reverse order of SetUp: the view goes first, then the engine's link
        // to the state, then the base fixture.
        harness.reset();
        InterfaceEngine::setAppState(nullptr);
        AppStateFixture::TearDown();
    }

    void supply(const std::map<QString, double> &milliseconds)
    {
        PingService::Samples samples;
        // Only servers named in the map get a sample, keyed by ServerPing::key so it lands on that
        // server's ping key; the others are left without one.
        for (const ServerSummary &server : servers) {
            const auto found = milliseconds.find(server.id);
            if (found != milliseconds.end()) {
                samples[ServerPing::key(server)] = measuredSample(found->second);
            }
        }
        state->ping().supplySamples(samples);
        // Settling lets the view take up the new samples before the test reads it.
        settle();
    }

    void load(const QByteArray &body = popUpSelector)
    {
        harness = std::make_unique<QmlHarness>();
        ASSERT_TRUE(harness->load(body, QSize(560, 640))) << harness->errors().toStdString();
    }

    bool radioOn(const QString &key) const
    {
        return harness->property(QStringLiteral("serverRadio-") + key, "selected").toBool();
    }
    QString footerMessage() const
    {
        return harness->property(QStringLiteral("serverSelectorFooterMessage"), "text").toString();
    }
    // The row keys from top to bottom.
    QStringList shownOrder() const
    {
        QList<QQuickItem *> rows;
        // d is included so that a server added by a refresh is found; keys without a row are
        // skipped.
        for (const char *key : {"auto", "a", "b", "c", "d"}) {
            if (QQuickItem *row = harness->item(QStringLiteral("serverRow-") + QLatin1String(key))) {
                rows.append(row);
            }
        }
        std::sort(rows.begin(), rows.end(), [](QQuickItem *l, QQuickItem *r) { return l->y() < r->y(); });
        QStringList keys;
        for (QQuickItem *row : rows) {
            keys.append(row->property("key").toString());
        }
        return keys;
    }

    QList<ServerSummary> servers;
    std::unique_ptr<QmlHarness> harness;
};

TEST_F(QmlServerSelector, PickingAServerStoresItMovesTheRadioAndNeverConnects)
{
    load();
    // The automatic row heads the list, above the servers ranked by latency.
    EXPECT_EQ(shownOrder(), QStringList({"auto", "a", "b", "c"}));
    EXPECT_TRUE(radioOn("auto"));
    EXPECT_EQ(footerMessage(), footerDefault);

    harness->click(QStringLiteral("serverRow-b"));
    EXPECT_EQ(state->preferredServerID(), QStringLiteral("b"));
    EXPECT_TRUE(radioOn("b"));
    EXPECT_FALSE(radioOn("auto"));
    EXPECT_EQ(footerMessage(), saved);
    EXPECT_EQ(harness->property("serverSelectorFooterSymbol", "name").toString(),
              QStringLiteral("checkmark.circle.fill"));

    harness->click(QStringLiteral("serverRow-auto"));
    EXPECT_EQ(state->preferredServerID(), QString());
    EXPECT_TRUE(radioOn("auto"));
    EXPECT_FALSE(radioOn("b"));
    // Choosing a server stores the preference but leaves the connection idle and requests no
    // config.
    EXPECT_EQ(state->connectionState().kind(), Kind::idle);
    EXPECT_EQ(api->configs.count(), 0);

    harness->click(QStringLiteral("serverSelectorDone"));
    EXPECT_EQ(harness->root()->property("doneCount").toInt(), 1);
}

TEST_F(QmlServerSelector, ASecondPressWhileRefreshingMakesNoSecondRequest)
{
    load();
    // Clearing the canned answer leaves the list request open until the test calls succeed, so the
    // refresh stays in progress.
    api->serverLists.answer = nullptr;
    const int before = api->serverLists.count();
    harness->click(QStringLiteral("serverSelectorRefresh"));
    harness->click(QStringLiteral("serverSelectorRefresh"));
    settle();
    EXPECT_EQ(api->serverLists.count(), before + 1);
    EXPECT_EQ(footerMessage(), refreshing);
    EXPECT_TRUE(harness->item(QStringLiteral("serverSelectorSpinner"))->isVisible());

    servers.append(listed("d", 9004, 4));
    // The new response adds d and names no recommendation.
    api->serverLists.succeed(ServerListResponse{servers, std::nullopt});
    settle();
    // Stopping pings again keeps the supplied samples as the only ones that count after the new
    // list arrives.
    state->ping().stop();
    EXPECT_EQ(footerMessage(), refreshed);
    EXPECT_FALSE(harness->item(QStringLiteral("serverSelectorSpinner"))->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return harness->item(QStringLiteral("serverRow-d")) != nullptr; }));
    // The service named no recommendation this time.
    EXPECT_FALSE(harness->item(QStringLiteral("serverRecommended"))->isVisible());

    // Three seconds on the fixture's clock clear the refreshed notice back to the hint.
    step(3s);
    EXPECT_EQ(footerMessage(), footerDefault);
}

TEST_F(QmlServerSelector, RowsHoverAndToolTipsOutliveNewSamplesAndReordering)
{
    load();
    // A QPointer becomes null if the row is destroyed, so comparing it later proves that the same
    // object survived.
    const QPointer<QQuickItem> rowB = harness->item(QStringLiteral("serverRow-b"));
    ASSERT_TRUE(rowB);
    harness->hover(QStringLiteral("serverHealth-b"));
    QQuickItem *badge = harness->item(QStringLiteral("serverHealth-b"));
    ASSERT_TRUE(rowB->property("hovering").toBool());
    EXPECT_TRUE(badge->property("showsToolTip").toBool());
    EXPECT_EQ(badge->property("toolTipText").toString(), QStringLiteral("CPU 12%"));

    // A new latency within the same order: the same row, still hovered, showing the new figure.
    supply({{"a", 40}, {"b", 120}, {"c", 200}});
    EXPECT_EQ(harness->item(QStringLiteral("serverRow-b")), rowB.data());
    EXPECT_EQ(harness->property(QStringLiteral("serverPing-b"), "text").toString(), QStringLiteral("120 ms"));
    EXPECT_TRUE(rowB->property("hovering").toBool());
    EXPECT_EQ(harness->item(QStringLiteral("serverHealth-b")), badge);
    EXPECT_TRUE(badge->property("showsToolTip").toBool());

    // b becomes the fastest and moves up; the row is moved, not made again.
    supply({{"a", 40}, {"b", 10}, {"c", 200}});
    // Polls until the new order shows, then checks that b's row is the original object moved up.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return shownOrder() == QStringList({"auto", "b", "a", "c"});
    })) << shownOrder().join(' ').toStdString();
    EXPECT_EQ(harness->item(QStringLiteral("serverRow-b")), rowB.data());
}

TEST_F(QmlServerSelector, AnEmptyListShowsItsTextWithoutRowsAndKeepsTheRefreshButton)
{
    // An empty list replaces the three servers before the view loads.
    api->serverLists.answer = [] { return ServerListResponse{{}, std::nullopt}; };
    auto emptied = track(state->refreshServers(false, state->sessionGeneration()));
    ASSERT_TRUE(stepUntil([&] { return emptied->done(); }));
    load();
    EXPECT_TRUE(harness->item(QStringLiteral("serverSelectorEmpty"))->isVisible());
    EXPECT_EQ(harness->property(QStringLiteral("serverSelectorEmpty"), "text").toString(),
              QStringLiteral("no servers loaded yet. sign in and refresh to see options."));
    EXPECT_FALSE(harness->item(QStringLiteral("serverSelectorList"))->isVisible());
    EXPECT_EQ(harness->item(QStringLiteral("serverRow-auto")), nullptr);

    // This refresh is answered by the same empty-list stub and still ends in the refreshed notice.
    harness->click(QStringLiteral("serverSelectorRefresh"));
    settle();
    EXPECT_EQ(footerMessage(), refreshed);
}

TEST_F(QmlServerSelector, OnlyTheChromedFormDrawsItsCardAndTitle)
{
    load();
    // The pop-up form leaves chromed off, so neither the card nor the title is visible.
    EXPECT_FALSE(harness->item(QStringLiteral("serverSelectorCard"))->isVisible());
    EXPECT_FALSE(harness->item(QStringLiteral("serverSelectorTitle"))->isVisible());

    load(R"(
import QtQuick
import Quorvane.UI
ServerSelectorView { chromed: true }
)");
    EXPECT_TRUE(harness->item(QStringLiteral("serverSelectorCard"))->isVisible());
    EXPECT_EQ(harness->property(QStringLiteral("serverSelectorTitle"), "text").toString(), "servers");
    // Without done and without a notice there is no footer at all.
    EXPECT_FALSE(harness->item(QStringLiteral("serverSelectorFooter"))->isVisible());
}

TEST_F(QmlServerSelector, TextsFollowALanguageChangeWhileShown)
{
    load();
    harness->click(QStringLiteral("serverRow-c"));
    // Choosing c first leaves a saved notice, which must stay in English after the switch.
    state->setAppLanguageRaw(QStringLiteral("chinese"));
    settle();
    EXPECT_EQ(harness->property(QStringLiteral("serverRow-auto"), "name").toString(), QStringLiteral("自动"));
    EXPECT_EQ(harness->property(QStringLiteral("serverHealth-a"), "text").toString(), QStringLiteral("畅通"));
    EXPECT_EQ(harness->property(QStringLiteral("serverSelectorDone"), "text").toString(),
              QStringLiteral("完成"));
    // What a screen reader says for the refresh button.
    QAccessibleInterface *refresh =
        QAccessible::queryAccessibleInterface(harness->item(QStringLiteral("serverSelectorRefresh")));
    ASSERT_NE(refresh, nullptr);
    EXPECT_EQ(refresh->text(QAccessible::Name), QStringLiteral("刷新"));
    // A notice keeps the words it was given.
    EXPECT_EQ(footerMessage(), saved);
}
