/*
 * Tests ServerSelectorSource over a real application state whose server-list service is answered
 * by the fixture. loadServers fills the state, and then a source is built over it so its model and
 * controller can be read. The model puts one extra row, the automatic choice, ahead of the
 * servers, so two servers give three rows and the nth server sits at row n. Ping probing is
 * stopped after each load and samples are pushed by hand, so every figure shown comes from
 * supplySamples.
 */
#include "UI/ServerSelector/ServerSelectorSource.h"

#include "App/AppStateHarness.h"
#include "support/PingSamples.h"

namespace {

// Reads one role of one row through the model's public data interface, the same way a view would.
QVariant shown(ServerListModel &model, int row, ServerListModel::Role role)
{
    return model.data(model.index(row), role);
}

} // namespace

// The selector's source over a real application state whose service the test answers.
class ServerSelectorSourceTest : public AppStateFixture
{
protected:
    // The answer lambda copies servers and recommended, so it stays valid after this call returns.
    // The refresh runs with the current session generation, and the loop steps the event loop
    // until it finishes, failing the test if it never does.
    void loadServers(const QList<ServerSummary> &servers, std::optional<QString> recommended = std::nullopt)
    {
        api->serverLists.answer = [servers, recommended] { return ServerListResponse{servers, recommended}; };
        auto loaded = track(state->refreshServers(false, state->sessionGeneration()));
        ASSERT_TRUE(stepUntil([&] { return loaded->done(); }));
        // The probes would go to the network; the tests supply samples instead.
        state->ping().stop();
    }
};

TEST_F(ServerSelectorSourceTest, SamplesReachTheirServersThroughThePingKey)
{
    storeSession();
    makeState();
    // Hysteria 2 is probed on 443 whatever its port; the others on their own port.
    loadServers({server("hy", "h.example", 8443, QStringLiteral("HY2")),
                 server("tr", "t.example", 8443, QStringLiteral("trojan"))});
    ServerSelectorSource source(state.get());
    ServerListModel &model = *source.model();
    // The sample keyed h.example:8443 must be ignored: row 1 shows 35 ms from the :443 key, not 5
    // ms.
    state->ping().supplySamples({{"h.example:443", measuredSample(35)},
                                 {"h.example:8443", measuredSample(5)},
                                 {"t.example:8443", measuredSample(60)}});
    // Two servers plus the automatic row.
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(shown(model, 1, ServerListModel::serverIdRole).toString(), "hy");
    EXPECT_EQ(shown(model, 1, ServerListModel::pingTextRole).toString(), "35 ms");
    EXPECT_EQ(shown(model, 2, ServerListModel::pingTextRole).toString(), "60 ms");

    // A new figure that keeps the order is one row's change, never a move.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
    // 45 ms still keeps hy ahead of tr at 60 ms, so only row 1's figure changes and dataChanged
    // spans exactly row 1 to row 1.
    state->ping().supplySamples(
        {{"h.example:443", measuredSample(45)}, {"t.example:8443", measuredSample(60)}});
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().at(0).toModelIndex().row(), 1);
    EXPECT_EQ(changed.first().at(1).toModelIndex().row(), 1);
    EXPECT_EQ(moved.count(), 0);
}

TEST_F(ServerSelectorSourceTest, AChoiceIsStoredAndShownWithoutTouchingTheTunnel)
{
    storeSession();
    makeState();
    loadServers({server("a", "a.example"), server("b", "b.example")}, QStringLiteral("b"));
    ServerSelectorSource source(state.get());
    ServerListModel &model = *source.model();
    // With no preferred server stored, the automatic row is the selected one. It also carries the
    // recommended text when the list names a recommended server.
    EXPECT_TRUE(shown(model, 0, ServerListModel::selectedRole).toBool());
    EXPECT_EQ(shown(model, 0, ServerListModel::recommendedTextRole).toString(), "recommended");

    // Selecting b writes the preferred id to the state and moves the selection from row 0 to row
    // 2, where b sits.
    source.controller()->selectServer(QStringLiteral("b"));
    EXPECT_EQ(state->preferredServerID(), "b");
    EXPECT_FALSE(shown(model, 0, ServerListModel::selectedRole).toBool());
    EXPECT_TRUE(shown(model, 2, ServerListModel::selectedRole).toBool());
    EXPECT_EQ(source.controller()->selectionNotice(), "saved. reconnect to switch immediately.");

    // A write from elsewhere moves the radio too.
    state->setPreferredServerID(QString());
    EXPECT_TRUE(shown(model, 0, ServerListModel::selectedRole).toBool());
    // Neither choice connected anything: the tunnel stays idle and no configuration was requested.
    EXPECT_EQ(state->connectionState().kind(), Kind::idle);
    EXPECT_EQ(api->configs.count(), 0);
}

TEST_F(ServerSelectorSourceTest, ARefreshUsesTheSessionInForceWhenItRuns)
{
    // Made while signed out: a generation read now would be stale once the user signs in.
    makeState();
    ServerSelectorSource source(state.get());
    signIn();
    api->serverLists.answer = [] { return ServerListResponse{{server("a", "a.example")}, std::nullopt}; };
    // refresh is called only after sign-in, so a row count of 2 (the automatic row and the one
    // server) shows it used the session current at that moment.
    source.controller()->refresh();
    ASSERT_TRUE(stepUntil([&] { return !source.controller()->isRefreshing(); }));
    state->ping().stop();
    EXPECT_EQ(source.controller()->refreshNotice(), "servers refreshed.");
    EXPECT_EQ(source.model()->rowCount(), 2);
}

TEST_F(ServerSelectorSourceTest, RowsAndTextsFollowTheLanguage)
{
    storeSession();
    makeState();
    loadServers({server("a", "a.example")});
    ServerSelectorSource source(state.get());
    EXPECT_EQ(shown(*source.model(), 0, ServerListModel::nameRole).toString(), "auto");
    // Changing the stored language alone relabels the row and the title, with no call made on the
    // source.
    state->setAppLanguageRaw(QStringLiteral("chinese"));
    EXPECT_EQ(shown(*source.model(), 0, ServerListModel::nameRole).toString(), "自动");
    EXPECT_EQ(source.controller()->title(), "服务器");
}
