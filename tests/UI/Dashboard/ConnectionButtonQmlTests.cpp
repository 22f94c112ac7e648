/*
 * Tests ConnectionButton in QML: it shows the look set from C++, reports each tap, and runs its
 * pulse animation only while the look is busy. With instant motion switched off, idle and
 * connected looks leave the pulse stopped, and connecting and disconnecting start it. After it
 * stops, the ring rests at scale 1 and opacity 0. The test turns instant motion back on at the
 * end.
 */
#include "support/QmlHarness.h"

#include "UI/Dashboard/ConnectionButtonLook.h"
#include "UI/Style/Motion.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

const QByteArray scene = R"(
import QtQuick
import Quorvane.UI
Item {
    property int taps: 0
    ConnectionButton { objectName: "button"; anchors.centerIn: parent; onTapped: parent.taps += 1 }
}
)";

TEST(QmlConnectionButton, ShowsTheLookAndReportsEveryTap)
{
    QmlHarness harness;
    ASSERT_TRUE(harness.load(scene)) << harness.errors().toStdString();
    QQuickItem *button = harness.item(QStringLiteral("button"));
    ASSERT_TRUE(button);
    button->setProperty("look", QVariant::fromValue(ConnectionButtonLook::of(ConnectionState::connecting(),
                                                                             AppLanguage::english)));
    EXPECT_EQ(harness.property(QStringLiteral("connectionCaption"), "text").toString(),
              QStringLiteral("connecting…"));
    EXPECT_EQ(button->width(), 168);
    harness.click(QStringLiteral("button"));
    harness.click(QStringLiteral("button"), QPointF(0.5, 0.2));
    EXPECT_EQ(harness.root()->property("taps").toInt(), 2);
}

TEST(QmlConnectionButton, PulseRunsWhileBusyAndRestsOtherwise)
{
    QmlHarness harness;
    ASSERT_TRUE(harness.load(scene)) << harness.errors().toStdString();
    Motion::shared()->setInstant(false);
    QQuickItem *button = harness.item(QStringLiteral("button"));
    // The animation is found as a plain QObject child of the button by its objectName.
    auto *pulse = button->findChild<QObject *>(QStringLiteral("pulseAnimation"));
    ASSERT_TRUE(pulse);
    QQuickItem *ring = harness.item(QStringLiteral("pulseRing"));
    // Builds the English look for a state and writes it to the button, as the app would.
    const auto show = [button](const ConnectionState &state) {
        button->setProperty("look",
                            QVariant::fromValue(ConnectionButtonLook::of(state, AppLanguage::english)));
    };
    // Tapping connect makes the button busy after it first appeared: the ring starts then.
    show(ConnectionState::idle());
    EXPECT_FALSE(pulse->property("running").toBool());
    show(ConnectionState::connecting());
    EXPECT_TRUE(pulse->property("running").toBool());
    // Disconnecting is busy in the look table, so it pulses too.
    show(ConnectionState::disconnecting());
    EXPECT_TRUE(pulse->property("running").toBool());
    show(ConnectionState::connected(ConnectionMetadata::mock()));
    EXPECT_FALSE(pulse->property("running").toBool());
    // Once stopped, the ring is back at rest rather than frozen mid-pulse.
    EXPECT_EQ(ring->scale(), 1.0);
    EXPECT_EQ(ring->opacity(), 0.0);
    Motion::shared()->setInstant(true);
}

} // namespace
