/*
 * Confirms that presenter results wrapped in QVariant can be read from QML expressions. This
 * covers nested gadget fields, list indexing and length, enum values as integers, and a plain list
 * of gadgets.
 */
#include "UI/Dashboard/DashboardColumn.h"
#include "UI/Dashboard/LeakBadge.h"
#include "UI/Dashboard/SidebarEntries.h"
#include "UI/Dashboard/StatusCard.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>

#include <gtest/gtest.h>

namespace {

// Views read the presenters' values straight from QML, nested values and lists included.
QVariant evaluate(const QString &name, const QVariant &value, const QString &expression)
{
    // A fresh engine and child context for each call, with the value bound as a context property.
    // The expression runs with no scope object, and any QML error fails the calling test.
    QQmlEngine engine;
    QQmlContext context(engine.rootContext());
    context.setContextProperty(name, value);
    QQmlExpression qml(&context, nullptr, expression);
    const QVariant result = qml.evaluate();
    EXPECT_FALSE(qml.hasError()) << qml.error().toString().toStdString();
    return result;
}

TEST(PresenterQmlAccessTest, GadgetsAndTheirListsReadFromQml)
{
    StatusCardInput input;
    // lastConnectedAt equals now, so since reads 0:00. With no servers and no traffic there are
    // just two rows, route and server.
    input.connectionState = ConnectionState::connected(ConnectionMetadata::make({}));
    input.lastConnectedAt = input.now;
    const QVariant card = QVariant::fromValue(statusCard(input));
    EXPECT_EQ(evaluate("card", card, "card.rows[1].label").toString(), QStringLiteral("server"));
    EXPECT_EQ(evaluate("card", card, "card.rows.length").toInt(), 2);
    EXPECT_EQ(evaluate("card", card, "card.since.value").toString(), QStringLiteral("0:00"));
    // QML sees the enum as its integer value.
    EXPECT_EQ(evaluate("card", card, "card.detail").toInt(), int(StatusCard::Detail::connectedRows));

    DashboardSnapshot snapshot;
    snapshot.isRefreshingDashboard = true;
    const QVariant column = QVariant::fromValue(dashboardColumn(snapshot));
    EXPECT_EQ(evaluate("column", column, "column.banner.text").toString(),
              QStringLiteral("refreshing dashboard…"));

    const QVariant badge =
        QVariant::fromValue(leakBadge(LeakProbeStatus::leakDetected("1.2.3.4"), true, AppLanguage::english));
    EXPECT_EQ(evaluate("badge", badge, "badge.tint").value<QColor>(), QColor(0xFF, 0x3B, 0x30));

    QVariantList entries;
    // Each entry is wrapped on its own, so QML gets a list of gadgets it can index.
    for (const SidebarEntry &entry : sidebarEntries(3, false, AppLanguage::english)) {
        entries.append(QVariant::fromValue(entry));
    }
    // A count of 3 puts the badge "3" on entry 1, the servers entry.
    EXPECT_EQ(evaluate("entries", entries, "entries[1].badge").toString(), QStringLiteral("3"));
}

} // namespace
