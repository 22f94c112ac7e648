/*
 * Tests ServerListModel by feeding server lists through setServers and checking both the rows it
 * shows and the exact change notices it sends. ChangeLog records each insert, remove, move, data
 * change and reset as short words, and QAbstractItemModelTester stops the test on any inconsistent
 * notice. Rows are read back by role: the automatic row comes first whenever at least one server
 * is listed, followed by the servers in the order ServerSelector::rankedServers gives. Selection,
 * recommendation and language changes must update rows in place, and a random sequence of updates
 * is checked against that ranking.
 */
#include "UI/ServerSelector/ServerListModel.h"
#include "UI/ServerSelector/ServerPresentation.h"
#include "UI/ServerSelector/ServerRanking.h"
#include "support/PingSamples.h"

#include <QAbstractItemModelTester>
#include <QColor>
#include <QStringList>

#include <gtest/gtest.h>

#include <random>

namespace {

// The name equals the id, the protocol is hy2 and the host and port are fixed; a sample is
// attached only when milliseconds are given.
ServerWithSample server(const QString &id, qint64 sortOrder, std::optional<double> milliseconds = {})
{
    ServerSummary summary;
    summary.id = id;
    summary.name = id;
    summary.protocolKind = QStringLiteral("hy2");
    summary.host = id + QStringLiteral(".example");
    summary.port = 8443;
    summary.sortOrder = sortOrder;
    return {summary, milliseconds ? std::optional(measuredSample(*milliseconds)) : std::nullopt};
}

// Every structural and data notice the model sends, in order, as short words.
class ChangeLog
{
public:
    explicit ChangeLog(ServerListModel &model)
    {
        QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                         [this](const QModelIndex &, int first, int last) {
                             entries.append(QStringLiteral("insert %1-%2").arg(first).arg(last));
                         });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved,
                         [this](const QModelIndex &, int first, int last) {
                             entries.append(QStringLiteral("remove %1-%2").arg(first).arg(last));
                         });
        QObject::connect(&model, &QAbstractItemModel::rowsMoved,
                         [this](const QModelIndex &, int first, int, const QModelIndex &, int to) {
                             // Records the first moved row and the destination row as rowsMoved
                             // reports them.
                             entries.append(QStringLiteral("move %1 to %2").arg(first).arg(to));
                         });
        QObject::connect(&model, &QAbstractItemModel::dataChanged,
                         [this](const QModelIndex &from, const QModelIndex &to) {
                             // Records the first and last changed rows.
                             entries.append(QStringLiteral("change %1-%2").arg(from.row()).arg(to.row()));
                         });
        QObject::connect(&model, &QAbstractItemModel::modelReset,
                         [this] { entries.append(QStringLiteral("reset")); });
    }
    // What was announced since the last take, joined by ", ".
    std::string take() { return std::exchange(entries, {}).join(QStringLiteral(", ")).toStdString(); }
    QStringList entries;
};

class ServerListModelTest : public ::testing::Test
{
protected:
    void SetUp() override { model.setLanguage(AppLanguage::english); }

    // Reads one role of one row through the model's public data interface.
    QVariant value(int row, ServerListModel::Role role) const { return model.data(model.index(row), role); }
    // The server ids shown, the automatic row as "auto".
    QStringList shownIDList() const
    {
        QStringList ids;
        for (int row = 0; row < model.rowCount(); ++row) {
            // The automatic row is recognised by isAutoRole, not by its id.
            ids.append(value(row, ServerListModel::isAutoRole).toBool()
                           ? QStringLiteral("auto")
                           : value(row, ServerListModel::serverIdRole).toString());
        }
        return ids;
    }
    std::string shownIDs() const { return shownIDList().join(' ').toStdString(); }
    // Ids of the rows whose selectedRole is true, joined by spaces.
    std::string selectedIDs() const
    {
        QStringList ids;
        const QStringList shown = shownIDList();
        for (int row = 0; row < model.rowCount(); ++row) {
            if (value(row, ServerListModel::selectedRole).toBool()) {
                ids.append(shown[row]);
            }
        }
        return ids.join(' ').toStdString();
    }

    ServerListModel model;
    // Fatal mode stops the test at the first inconsistent notice.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
    // Declared after the model so that it is built after the model it connects to.
    ChangeLog log{model};
};

TEST_F(ServerListModelTest, ShowsTheAutomaticRowThenTheRankedServersAndNothingWithoutServers)
{
    EXPECT_EQ(model.count(), 0);
    // The measured server ranks first despite its sortOrder of 9; the unmeasured ones follow by
    // sortOrder. All four rows, the automatic one included, arrive in a single insert.
    model.setServers({server("b", 2), server("a", 1), server("fast", 9, 20)});
    EXPECT_EQ(shownIDs(), "auto fast a b");
    EXPECT_EQ(log.take(), "insert 0-3");

    // An empty list also removes the automatic row.
    model.setServers({});
    EXPECT_EQ(model.count(), 0);
    EXPECT_EQ(log.take(), "remove 0-3");
}

TEST_F(ServerListModelTest, AChangedSampleIsOneRowChangeWithoutAMoveWhileTheOrderHolds)
{
    model.setServers({server("a", 1, 30), server("b", 2, 60), server("c", 3)});
    log.take();

    // b sits at row 2, after the automatic row and a; at 70 ms it still ranks between a and the
    // unmeasured c, so it changes in place.
    model.setServers({server("a", 1, 30), server("b", 2, 70), server("c", 3)});
    EXPECT_EQ(log.take(), "change 2-2");
    EXPECT_EQ(value(2, ServerListModel::pingTextRole), "70 ms");

    // The same values again change nothing.
    model.setServers({server("a", 1, 30), server("b", 2, 70), server("c", 3)});
    EXPECT_EQ(log.take(), "");
}

TEST_F(ServerListModelTest, MovesOnlyTheRowsWhoseRankChanged)
{
    model.setServers({server("a", 1, 30), server("b", 2, 60), server("c", 3, 90)});
    log.take();

    // At 10 ms c outranks a and b. It moves from row 3 to row 1 and its data change is reported at
    // its new row, while a and b receive no notice.
    model.setServers({server("a", 1, 30), server("b", 2, 60), server("c", 3, 10)});
    EXPECT_EQ(shownIDs(), "auto c a b");
    EXPECT_EQ(log.take(), "move 3 to 1, change 1-1");
}

TEST_F(ServerListModelTest, InsertsNewServersAndRemovesGoneOnesWithoutTouchingTheRest)
{
    model.setServers({server("a", 1), server("b", 2), server("c", 3)});
    log.take();

    // b is removed from row 2 first; d and e are then added at rows 3 and 4 of the shorter list.
    model.setServers({server("a", 1), server("c", 3), server("d", 4), server("e", 5)});
    EXPECT_EQ(shownIDs(), "auto a c d e");
    EXPECT_EQ(log.take(), "remove 2-2, insert 3-4");
}

TEST_F(ServerListModelTest, SelectionChangesOnlyTheRowsWhoseRadioFlips)
{
    model.setServers({server("a", 1), server("b", 2), server("c", 3)});
    log.take();
    // With no preferred id, the automatic row is the selected one.
    EXPECT_EQ(selectedIDs(), "auto");

    model.setPreferredServerID(QStringLiteral("b"));
    EXPECT_EQ(selectedIDs(), "b");
    // Rows 0 and 2 are not adjacent, so they get separate notices.
    EXPECT_EQ(log.take(), "change 0-0, change 2-2");

    model.setPreferredServerID(QStringLiteral("c"));
    // b at row 2 and c at row 3 are adjacent, so they share one range.
    EXPECT_EQ(log.take(), "change 2-3");

    // An id that matches no listed server leaves every radio off.
    model.setPreferredServerID(QStringLiteral("gone"));
    // Only c's row flips; the automatic row stays off because a preferred id is set.
    EXPECT_EQ(selectedIDs(), "");
    EXPECT_EQ(log.take(), "change 3-3");
}

TEST_F(ServerListModelTest, LanguageAndRecommendationChangeRowsInPlace)
{
    model.setServers({server("a", 1, 30), server("b", 2)});
    log.take();
    // Without a recommended id the automatic row has no recommendation text.
    EXPECT_EQ(value(0, ServerListModel::recommendedTextRole), "");

    // Even an id that matches no listed server gives the automatic row its "recommended" text, and
    // only that row changes.
    model.setRecommendedServerID(QStringLiteral("someone-else"));
    EXPECT_EQ(log.take(), "change 0-0");
    EXPECT_EQ(value(0, ServerListModel::recommendedTextRole), "recommended");

    model.setLanguage(AppLanguage::chinese);
    // A language change updates all three rows in one range.
    EXPECT_EQ(log.take(), "change 0-2");
    EXPECT_EQ(value(0, ServerListModel::recommendedTextRole), "推荐");

    model.setRecommendedServerID(std::nullopt);
    EXPECT_EQ(value(0, ServerListModel::recommendedTextRole), "");
}

TEST_F(ServerListModelTest, RolesCarryWhatEachRowShowsInBothLanguages)
{
    ServerWithSample down = server("down", 2);
    down.server.name = QStringLiteral("Tokyo");
    down.server.region = QStringLiteral("jp");
    down.server.protocolKind = QStringLiteral("Trojan");
    down.server.healthStatus = ServerHealthStatus::down;
    down.server.memPct = 40;
    // A sample of 5 ms with the second argument false, which the ping text shows as "down".
    down.sample = measuredSample(5, false);
    ServerWithSample unknown = server("unknown", 3);
    model.setServers({down, unknown});

    struct Case
    {
        int row;
        ServerListModel::Role role;
        QVariant english;
        QVariant chinese;
    };
    // A default-constructed colour is expected for rows that have no colour.
    const QColor none;
    const QColor muted4(153, 153, 153);
    // The region is upper-cased, the protocol lower-cased, and hy2 shown as "hysteria 2". Names,
    // ids, regions and protocols are the same in both languages. Unknown health has no text or
    // colour and a generic tooltip, and a missing sample shows "—".
    const Case cases[] = {
        {0, ServerListModel::nameRole, "auto", "自动"},
        {0, ServerListModel::subtitleRole, "pick the fastest available route", "选择最快可用线路"},
        {0, ServerListModel::serverIdRole, "", ""},
        {0, ServerListModel::pingTextRole, "", ""},
        {0, ServerListModel::healthColorRole, none, none},
        {1, ServerListModel::isAutoRole, false, false},
        {1, ServerListModel::serverIdRole, "down", "down"},
        {1, ServerListModel::nameRole, "Tokyo", "Tokyo"},
        {1, ServerListModel::regionRole, "JP", "JP"},
        {1, ServerListModel::subtitleRole, "trojan", "trojan"},
        {1, ServerListModel::healthTextRole, "offline", "离线"},
        {1, ServerListModel::healthColorRole, muted4, muted4},
        {1, ServerListModel::healthTooltipRole, "RAM 40%", "RAM 40%"},
        {1, ServerListModel::pingTextRole, "down", "不可用"},
        {1, ServerListModel::pingColorRole, muted4, muted4},
        {2, ServerListModel::regionRole, "", ""},
        {2, ServerListModel::subtitleRole, "hysteria 2", "hysteria 2"},
        {2, ServerListModel::healthTextRole, "", ""},
        {2, ServerListModel::healthColorRole, none, none},
        {2, ServerListModel::healthTooltipRole, "server load", "服务器负载"},
        {2, ServerListModel::pingTextRole, "—", "—"},
    };
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::chinese}) {
        model.setLanguage(language);
        for (const Case &c : cases) {
            const QVariant expected = language == AppLanguage::english ? c.english : c.chinese;
            EXPECT_EQ(value(c.row, c.role), expected)
                << c.row << " " << model.roleNames().value(c.role).toStdString();
        }
    }
    EXPECT_TRUE(model.roleNames().value(ServerListModel::selectedRole) == "selected");
}

// Random sequences of updates always end in the ranked list a full rebuild would show, announced
// through consistent signals (the tester fails on any inconsistency) and never through a reset.
TEST_F(ServerListModelTest, EveryUpdateSequenceEndsInTheRankedOrder)
{
    // A fixed seed makes the 400 steps the same on every run.
    std::mt19937 random(20261212);
    // Returns a value from 0 up to below minus one.
    const auto pick = [&](int below) { return std::uniform_int_distribution<int>(0, below - 1)(random); };
    for (int step = 0; step < 400; ++step) {
        QList<ServerWithSample> servers;
        const int size = pick(7);
        for (int i = 0; i < size; ++i) {
            // In one case out of three there is no sample; otherwise a whole or half millisecond
            // value from 0 to 199.5.
            const int kind = pick(3);
            // Few ids and sort orders, so duplicates and ties come up often.
            servers.append(
                server(QString::number(pick(6)), pick(3),
                       kind == 0 ? std::nullopt : std::optional<double>(pick(200) + 0.5 * pick(2))));
        }
        // Half the time no server is preferred.
        const QString preferred = pick(2) == 0 ? QString() : QString::number(pick(6));
        model.setServers(servers);
        model.setPreferredServerID(preferred);

        QStringList expected;
        if (!servers.isEmpty()) {
            // The automatic row's ping text is empty, hence the two spaces; it is selected exactly
            // when no id is preferred.
            expected.append(QStringLiteral("auto  %1").arg(preferred.isEmpty()));
        }
        // The expected rows come from ranking the list from scratch, which is what a full rebuild
        // would show.
        for (const ServerWithSample &ranked : ServerSelector::rankedServers(servers)) {
            expected.append(
                QStringList({ranked.server.id, ServerSelector::pingLabel(ranked.sample, AppLanguage::english),
                             QString::number(ranked.server.id == preferred)})
                    .join(' '));
        }
        QStringList shown;
        for (int row = 0; row < model.rowCount(); ++row) {
            shown.append(
                QStringList({shownIDList()[row], value(row, ServerListModel::pingTextRole).toString(),
                             QString::number(value(row, ServerListModel::selectedRole).toBool())})
                    .join(' '));
        }
        ASSERT_EQ(shown.join(',').toStdString(), expected.join(',').toStdString()) << step;
        // The model must reach each new order through finer-grained notices, never a reset.
        ASSERT_EQ(log.take().find("reset"), std::string::npos) << step;
    }
}

} // namespace
