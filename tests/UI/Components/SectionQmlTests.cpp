/*
 * Exercises QVSection with one labeled row and two action rows whose visibility follows owner
 * flags. The first test checks that a hairline appears only between rows that are present, so the
 * hairline count is always the number of visible rows minus one, and that the footnote stays
 * hidden. The second test checks that action rows take clicks anywhere across their width and dim
 * to 0.85 opacity only while hovered.
 */
#include "support/QmlHarness.h"

#include <gtest/gtest.h>

namespace {

const QByteArray scene = R"(
import QtQuick
import Quorvane.UI.Components
Item {
    id: owner
    property bool showMiddle: true
    property bool showLast: true
    property int clicks: 0
    QVSection {
        objectName: "section"
        width: 400
        title: "device"
        QVLabeledRow { label: "device name"; value: "workstation" }
        QVActionRow { objectName: "middle"; visible: owner.showMiddle; title: "reset device registration"; icon: "arrow.counterclockwise"; onClicked: owner.clicks += 1 }
        QVActionRow { objectName: "last"; visible: owner.showLast; title: "export diagnostics"; icon: "square.and.arrow.up" }
    }
}
)";

TEST(QmlSection, HairlinesOnlyBetweenTheRowsPresent)
{
    QmlHarness harness;
    ASSERT_TRUE(harness.load(scene)) << harness.errors().toStdString();
    // All three rows are visible, which gives two gaps. Hiding middle or last leaves two rows and
    // one hairline. Hiding both leaves only the labeled row and no hairline.
    EXPECT_EQ(harness.visibleCount(QStringLiteral("sectionHairline")), 2);
    // The scene sets no footnote, so its item must stay hidden.
    EXPECT_FALSE(harness.item(QStringLiteral("sectionFootnote"))->isVisible());
    harness.root()->setProperty("showMiddle", false);
    EXPECT_EQ(harness.visibleCount(QStringLiteral("sectionHairline")), 1);
    harness.root()->setProperty("showMiddle", true);
    harness.root()->setProperty("showLast", false);
    EXPECT_EQ(harness.visibleCount(QStringLiteral("sectionHairline")), 1);
    harness.root()->setProperty("showMiddle", false);
    EXPECT_EQ(harness.visibleCount(QStringLiteral("sectionHairline")), 0);
}

TEST(QmlSection, ActionRowsTakeClicksAcrossTheirWidth)
{
    QmlHarness harness;
    ASSERT_TRUE(harness.load(scene)) << harness.errors().toStdString();
    // Clicks at 70% and 2% of the width both reach the handler, giving 2.
    harness.click(QStringLiteral("middle"), QPointF(0.7, 0.5));
    harness.click(QStringLiteral("middle"), QPointF(0.02, 0.5));
    EXPECT_EQ(harness.root()->property("clicks").toInt(), 2);
    harness.hover(QStringLiteral("middle"));
    EXPECT_EQ(harness.property(QStringLiteral("middle"), "opacity").toDouble(), 0.85);
    // Hovering the last row moves the pointer off the middle one, which should return to full
    // opacity.
    harness.hover(QStringLiteral("last"));
    EXPECT_EQ(harness.property(QStringLiteral("middle"), "opacity").toDouble(), 1.0);
}

} // namespace
