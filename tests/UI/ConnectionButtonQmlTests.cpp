/*
 * Loads ConnectionButton and gives it the English "connecting" look from C++. It checks that the
 * caption shows that look's label, that the button is 168 wide, and that two clicks at different
 * points raise two tapped signals.
 */
#include "support/QmlHarness.h"

#include "UI/ConnectionButtonLook.h"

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
    // The look is a C++ value wrapped in a QVariant and written to the button's look property.
    button->setProperty("look", QVariant::fromValue(ConnectionButtonLook::of(ConnectionState::connecting(),
                                                                             AppLanguage::english)));
    EXPECT_EQ(harness.property(QStringLiteral("connectionCaption"), "text").toString(),
              QStringLiteral("connecting…"));
    EXPECT_EQ(button->width(), 168);
    harness.click(QStringLiteral("button"));
    // The second click at 20% of the height shows the upper part of the button also takes taps.
    harness.click(QStringLiteral("button"), QPointF(0.5, 0.2));
    EXPECT_EQ(harness.root()->property("taps").toInt(), 2);
}

} // namespace
