#include "support/QmlHarness.h"

#include <gtest/gtest.h>

namespace {

// Tests QVSidebar with four items: a plain row, a row with a badge and an action, a divider that
// carries an action, and a destructive row. The rail starts collapsed and hides titles and badges.
// Hovering any row widens it and reveals them, and moving the pointer away collapses it again.
// Rebuilding the items array through the owner's generation property must keep the same row
// objects and their hover state. Clicks run only the actions of real rows.
const QByteArray scene = R"(
import QtQuick
import Quorvane.UI.Components
Item {
    id: owner
    property int serversClicks: 0
    property int generation: 0
    function build() {
        return [
            { title: "dashboard", icon: "house.fill" },
            { title: "servers", icon: "server.rack", badge: "12", action: () => owner.serversClicks += 1 },
            { title: "", icon: "circle", isDivider: true, action: () => owner.serversClicks += 100 },
            { title: "sign out", icon: "rectangle.portrait.and.arrow.right", destructive: true }
        ];
    }
    QVSidebar { objectName: "rail"; x: 10; y: 10; height: 400; items: owner.generation >= 0 ? owner.build() : [] }
}
)";

TEST(QmlSidebar, CollapsedRowsHideTitlesAndBadgesUntilThePointerArrives)
{
    QmlHarness harness;
    ASSERT_TRUE(harness.load(scene)) << harness.errors().toStdString();
    QQuickItem *rail = harness.item(QStringLiteral("rail"));
    // The rail is 56 wide while collapsed and 196 while expanded.
    EXPECT_EQ(rail->width(), 56);
    EXPECT_EQ(harness.visibleCount(QStringLiteral("sidebarBadge")), 0);
    EXPECT_EQ(harness.visibleCount(QStringLiteral("sidebarTitle")), 0);

    harness.hover(QStringLiteral("sidebarRow1"));
    EXPECT_EQ(rail->width(), 196);
    EXPECT_EQ(harness.visibleCount(QStringLiteral("sidebarBadge")), 1);
    // Four items but three titles: the divider's empty title is not shown as a title.
    EXPECT_EQ(harness.visibleCount(QStringLiteral("sidebarTitle")), 3);
    EXPECT_EQ(harness.visibleCount(QStringLiteral("sidebarDivider")), 1);

    // The point (500, 300) lies past the expanded rail's right edge at x = 10 + 196 = 206.
    harness.hoverAt(QPointF(500, 300));
    EXPECT_EQ(rail->width(), 56);
    EXPECT_EQ(harness.visibleCount(QStringLiteral("sidebarBadge")), 0);
}

TEST(QmlSidebar, RowsSurviveAFreshItemListAndRunTheirActions)
{
    QmlHarness harness;
    ASSERT_TRUE(harness.load(scene)) << harness.errors().toStdString();
    QQuickItem *row = harness.item(QStringLiteral("sidebarRow1"));
    harness.hover(QStringLiteral("sidebarRow1"));
    EXPECT_TRUE(row->property("hovering").toBool());
    // The owner rebuilds its list, as the dashboard does on every redraw.
    harness.root()->setProperty("generation", 1);
    // The same pointer after the rebuild shows the row object was reused, not recreated.
    EXPECT_EQ(harness.item(QStringLiteral("sidebarRow1")), row);
    EXPECT_TRUE(row->property("hovering").toBool());

    harness.click(QStringLiteral("sidebarRow1"));
    harness.click(QStringLiteral("sidebarRow0"));
    // Row 0 has no action, and the divider's action would add 100, so a total of exactly 1 proves
    // only row 1's action ran.
    harness.click(QStringLiteral("sidebarDivider"));
    EXPECT_EQ(harness.root()->property("serversClicks").toInt(), 1);
}

} // namespace
