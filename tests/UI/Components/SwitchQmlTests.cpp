/*
 * Tests QVSwitchRow and QVSwitch. The row's isOn is bound to the owner's on flag, and its
 * onToggled handler counts the toggle and writes the new value back to the owner. Clicking any
 * part of the row must therefore fire exactly one toggle and flip the flag. The knob's position
 * follows the owner's value. A second test pins the regular and small switch sizes and checks that
 * a switch with no owner handler does not flip itself.
 */
#include "support/QmlHarness.h"

#include <gtest/gtest.h>

namespace {

const QByteArray scene = R"(
import QtQuick
import Quorvane.UI.Components
Item {
    id: owner
    property bool on: false
    property int toggles: 0
    Column {
        width: 400
        QVSwitchRow {
            objectName: "row"
            width: parent.width
            title: "kill switch"
            subtitle: "blocks traffic while the tunnel is down"
            language: "chinese"
            isOn: owner.on
            onToggled: value => { owner.toggles += 1; owner.on = value }
        }
        QVSwitch { objectName: "small"; size: "small" }
    }
}
)";

TEST(QmlSwitch, EveryClickOnTheRowTogglesExactlyOnce)
{
    QmlHarness harness;
    ASSERT_TRUE(harness.load(scene)) << harness.errors().toStdString();
    // The spots are the title, the subtitle, the row's right side, the switch, the knob and the
    // row's top edge, so that no child both swallows the click and toggles it again.
    const std::pair<const char *, QPointF> spots[] = {
        {"switchRowTitle", {0.1, 0.5}},  {"switchRowSubtitle", {0.5, 0.5}}, {"row", {0.9, 0.5}},
        {"switchRowSwitch", {0.5, 0.5}}, {"switchKnob", {0.5, 0.5}},        {"row", {0.5, 0.05}},
    };
    int expected = 0;
    for (const auto &[name, at] : spots) {
        // Each click flips the value, so the check compares against the value just before that
        // click rather than a fixed one.
        const bool before = harness.root()->property("on").toBool();
        harness.click(QLatin1String(name), at);
        ++expected;
        EXPECT_EQ(harness.root()->property("toggles").toInt(), expected) << name;
        EXPECT_NE(harness.root()->property("on").toBool(), before) << name;
    }
    // The knob follows the owner's value.
    harness.root()->setProperty("on", true);
    // The on-position x is 20: a track 44 wide minus a knob 22 wide minus a 2 inset.
    EXPECT_EQ(harness.property(QStringLiteral("switchKnob"), "x").toDouble(), 44 - 22 - 2);
}

TEST(QmlSwitch, SizesAndTheSpokenValue)
{
    QmlHarness harness;
    ASSERT_TRUE(harness.load(scene)) << harness.errors().toStdString();
    QQuickItem *small = harness.item(QStringLiteral("small"));
    EXPECT_EQ(small->size(), QSizeF(36, 22));
    EXPECT_EQ(harness.property(QStringLiteral("switchKnob"), "width").toDouble(), 22);
    QQuickItem *regular = harness.item(QStringLiteral("switchRowSwitch"));
    EXPECT_EQ(regular->size(), QSizeF(44, 26));
    // Nothing else toggles the small one: it has no owner.
    harness.click(QStringLiteral("small"));
    // Without an onToggled handler writing isOn back, the click leaves the small switch off.
    EXPECT_EQ(small->property("isOn").toBool(), false);
}

} // namespace
