/*
 * Tests the modal pop-up and its card in a scene where a full-window mouse area lies beneath two
 * pop-ups. Root properties drive the pop-ups (firstShown, secondShown, dismissible) and count
 * dismissals, clicks beneath, card clicks and card builds. Tests set these properties, click
 * through the harness, and read the counters back to check scrim dismissal, clicks kept inside the
 * card, fresh content on reopen, stacking order and card width.
 */
#include "support/QmlHarness.h"

#include <gtest/gtest.h>

namespace {

// A screen with a button beneath two pop-ups; each pop-up's card counts how often it was built.
const QByteArray scene = R"(
import QtQuick
import Quorvane.UI.Components
Item {
    id: screen
    property bool firstShown: false
    property bool secondShown: false
    property bool dismissible: true
    property int dismissals: 0
    property int beneathClicks: 0
    property int builds: 0
    property int cardClicks: 0
    MouseArea { objectName: "beneath"; anchors.fill: parent; onClicked: screen.beneathClicks += 1 }
    QVModal {
        objectName: "first"
        isPresented: screen.firstShown
        dismissOnScrimTap: screen.dismissible
        onDismissed: { screen.dismissals += 1; screen.firstShown = false }
        modal: QVModalCard {
            objectName: "firstCard"
            title: "logs"
            closable: true
            onClose: screen.firstShown = false
            property int counter: 0
            Component.onCompleted: screen.builds += 1
            Rectangle {
                objectName: "cardButton"; width: 80; height: 30
                MouseArea { anchors.fill: parent; onClicked: screen.cardClicks += 1 }
            }
        }
    }
    QVModal {
        objectName: "second"
        isPresented: screen.secondShown
        modal: QVModalCard { objectName: "secondCard"; title: "sign out?" }
    }
}
)";

class QmlModal : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(harness.load(scene, QSize(800, 600))) << harness.errors().toStdString();
    }
    // screen() and set() read and write root properties, which drive the pop-ups and hold the
    // counters.
    QVariant screen(const char *name) { return harness.root()->property(name); }
    void set(const char *name, const QVariant &value) { harness.root()->setProperty(name, value); }

    QmlHarness harness;
};

TEST_F(QmlModal, ScrimClickDismissesOnceWhenAllowedAndNeverReachesTheScreen)
{
    set("firstShown", true);
    ASSERT_TRUE(harness.item(QStringLiteral("firstCard")));
    // (10, 10) lies on the scrim, outside the card. The click dismisses once, the scene clears
    // firstShown, the card is destroyed, and the click never reaches the area beneath.
    harness.clickAt(QPointF(10, 10));
    EXPECT_EQ(screen("dismissals").toInt(), 1);
    EXPECT_FALSE(screen("firstShown").toBool());
    EXPECT_EQ(harness.item(QStringLiteral("firstCard")), nullptr);
    EXPECT_EQ(screen("beneathClicks").toInt(), 0);

    set("dismissible", false);
    set("firstShown", true);
    // With dismissal turned off, the scrim still swallows the click but emits nothing, and the
    // card stays.
    harness.clickAt(QPointF(10, 10));
    EXPECT_EQ(screen("dismissals").toInt(), 1);
    EXPECT_TRUE(screen("firstShown").toBool());
    EXPECT_TRUE(harness.item(QStringLiteral("firstCard")));
    EXPECT_EQ(screen("beneathClicks").toInt(), 0);

    // Closed, the screen beneath gets its clicks again.
    set("firstShown", false);
    harness.clickAt(QPointF(10, 10));
    EXPECT_EQ(screen("beneathClicks").toInt(), 1);
}

TEST_F(QmlModal, ClicksInsideTheCardStayInTheCard)
{
    set("firstShown", true);
    // Clicks on empty card space and on the title neither dismiss nor count. Only the button
    // inside the card counts its click.
    harness.click(QStringLiteral("firstCard"), QPointF(0.5, 0.9));
    harness.click(QStringLiteral("modalCardTitle"));
    harness.click(QStringLiteral("cardButton"));
    EXPECT_EQ(screen("cardClicks").toInt(), 1);
    EXPECT_EQ(screen("dismissals").toInt(), 0);
    EXPECT_TRUE(screen("firstShown").toBool());
    // The close button runs the card's onClose, which is separate from dismissed, so dismissals
    // stays 0.
    harness.click(QStringLiteral("modalCardClose"));
    EXPECT_FALSE(screen("firstShown").toBool());
    EXPECT_EQ(screen("dismissals").toInt(), 0);
}

TEST_F(QmlModal, ReopeningBuildsFreshContent)
{
    set("firstShown", true);
    // Sets a value on the live card. Reopening must build a new card (builds becomes 2) with its
    // counter back at 0.
    harness.item(QStringLiteral("firstCard"))->setProperty("counter", 5);
    set("firstShown", false);
    set("firstShown", true);
    EXPECT_EQ(screen("builds").toInt(), 2);
    EXPECT_EQ(harness.property(QStringLiteral("firstCard"), "counter").toInt(), 0);
}

TEST_F(QmlModal, ALaterPopUpLiesAboveAnEarlierOne)
{
    set("firstShown", true);
    set("secondShown", true);
    // The second scrim takes the click; the first pop-up stays.
    harness.clickAt(QPointF(10, 10));
    EXPECT_EQ(screen("dismissals").toInt(), 0);
    EXPECT_TRUE(harness.item(QStringLiteral("secondCard")));
    QQuickItem *second = harness.item(QStringLiteral("second"));
    QQuickItem *first = harness.item(QStringLiteral("first"));
    // The centre of the window hits the second pop-up, which is declared later, while the first
    // pop-up is still visible under it.
    EXPECT_EQ(harness.root()->childAt(400, 300), second);
    EXPECT_TRUE(first->isVisible());
}

TEST_F(QmlModal, CardIsAtMost520AndKeeps24FromNarrowWindows)
{
    set("firstShown", true);
    // At 800 wide the card is capped at 520. At 400 wide it becomes 400 - 2 * 24 = 352 and starts
    // at x 24.
    EXPECT_EQ(harness.item(QStringLiteral("firstCard"))->width(), 520);
    harness.root()->setWidth(400);
    EXPECT_EQ(harness.item(QStringLiteral("firstCard"))->width(), 352);
    EXPECT_EQ(harness.item(QStringLiteral("firstCard"))->mapToScene(QPointF(0, 0)).x(), 24);
}

TEST(QmlModalCard, WithoutCloseTheTitleSpansTheHeader)
{
    QmlHarness harness;
    ASSERT_TRUE(harness.load(R"(
import QtQuick
import Quorvane.UI.Components
Item { QVModalCard { objectName: "card"; title: "quit?"; width: 400 } }
)"));
    // With closable unset, the close button is hidden and the title gets 360 of the card's 400,
    // the width left by the header's side margins.
    EXPECT_FALSE(harness.item(QStringLiteral("modalCardClose"))->isVisible());
    EXPECT_EQ(harness.item(QStringLiteral("modalCardTitle"))->width(), 360);
}

} // namespace
