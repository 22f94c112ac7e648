/*
 * Checks that the green and outline pill buttons run their click handler while enabled, ignore
 * clicks while disabled without changing their own opacity, and size themselves to their label
 * plus fixed padding. The scene binds both buttons' enabled to one owner flag, and each click
 * handler bumps its own counter on the owner, so each test reads the outcome from those counters.
 */
#include "support/QmlHarness.h"

#include <gtest/gtest.h>

namespace {

// Each button's onClicked adds one to its own owner counter, and one owner flag drives enabled on
// both buttons, so one property write disables both.
const QByteArray scene = R"(
import QtQuick
import Quorvane.UI.Components
Item {
    id: owner
    property int green: 0
    property int outline: 0
    property bool enabledButtons: true
    Column {
        spacing: 10
        GreenPillButtonStyle { objectName: "green"; text: "start setup"; enabled: owner.enabledButtons; onClicked: owner.green += 1 }
        OutlinePillButtonStyle { objectName: "outline"; text: "cancel"; enabled: owner.enabledButtons; onClicked: owner.outline += 1 }
    }
}
)";

TEST(QmlPillButton, ClicksWhenEnabledAndDoesNothingWhenDisabled)
{
    QmlHarness harness;
    ASSERT_TRUE(harness.load(scene)) << harness.errors().toStdString();
    harness.click(QStringLiteral("green"));
    // Click points appear to be fractions of the item's size, so 0.95 lands near the outline
    // pill's right end and checks that the whole pill takes the click, not just its label.
    harness.click(QStringLiteral("outline"), QPointF(0.95, 0.5));
    EXPECT_EQ(harness.root()->property("green").toInt(), 1);
    EXPECT_EQ(harness.root()->property("outline").toInt(), 1);

    // The enabled opacity is read first so the disabled value can be compared with it afterwards.
    const double opacity = harness.property(QStringLiteral("green"), "opacity").toDouble();
    harness.root()->setProperty("enabledButtons", false);
    harness.click(QStringLiteral("green"));
    harness.click(QStringLiteral("outline"));
    EXPECT_EQ(harness.root()->property("green").toInt(), 1);
    EXPECT_EQ(harness.root()->property("outline").toInt(), 1);
    // Disabled looks the same: no grey of its own.
    EXPECT_EQ(harness.property(QStringLiteral("green"), "opacity").toDouble(), opacity);
}

TEST(QmlPillButton, SizesToItsLabelWithItsPadding)
{
    QmlHarness harness;
    ASSERT_TRUE(harness.load(scene)) << harness.errors().toStdString();
    QQuickItem *green = harness.item(QStringLiteral("green"));
    QQuickItem *label = green->property("contentItem").value<QQuickItem *>();
    ASSERT_TRUE(label);
    // The label's implicit size plus 48 across and 24 down, e.g. an 80 by 16 label gives a 128 by
    // 40 pill.
    EXPECT_EQ(green->width(), label->implicitWidth() + 48);
    EXPECT_EQ(green->height(), label->implicitHeight() + 24);
}

} // namespace
