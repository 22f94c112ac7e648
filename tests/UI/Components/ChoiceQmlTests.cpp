/*
 * Exercises the radio group and the tab bar in one scene. The owner appends each activated value
 * to activations and writes it back into the bound selection, so tests see both the order of
 * emissions and the visual state that results. Rows, dots, subtitles and tabs are looked up by
 * objectName with an index suffix, such as radioRow1 or tab2. The tests cover repeated activation,
 * the hairlines and subtitles, an unknown selection, and how the tab capsule and the bar widths
 * follow the selection and the captions.
 */
#include "support/QmlHarness.h"

#include <gtest/gtest.h>

namespace {

const QByteArray scene = R"(
import QtQuick
import Quorvane.UI.Components
Item {
    id: owner
    property var language: "system"
    property var tab: "general"
    property var activations: []
    Column {
        width: 400
        spacing: 10
        QVRadioGroup {
            objectName: "radio"
            width: parent.width
            selection: owner.language
            options: [
                { value: "system", title: "system default", subtitle: "uses your Linux preferred language" },
                { value: "english", title: "English", subtitle: "" },
                { value: "chinese", title: "中文" }
            ]
            onActivated: value => { owner.activations = owner.activations.concat(["radio:" + value]); owner.language = value }
        }
        QVTabBar {
            objectName: "tabs"
            selection: owner.tab
            items: [
                { value: "general", label: "general", icon: "gearshape" },
                { value: "advanced", label: "advanced" },
                { value: "billing", label: "billing", icon: "creditcard" }
            ]
            onActivated: value => { owner.activations = owner.activations.concat(["tab:" + value]); owner.tab = value }
        }
    }
}
)";

class QmlChoice : public ::testing::Test
{
protected:
    // The load is asserted with the harness errors attached, so a QML error shows its message
    // instead of surfacing later as a null item.
    void SetUp() override { ASSERT_TRUE(harness.load(scene)) << harness.errors().toStdString(); }
    // Each entry is prefixed with "radio:" or "tab:", so one list records the interleaved order of
    // both controls.
    QStringList activations() { return harness.root()->property("activations").toStringList(); }
    QmlHarness harness;
};

TEST_F(QmlChoice, RadioRowsActivateOnEveryClickIncludingTheChosenOne)
{
    // The second click repeats the row that the first click already chose, and it is still
    // recorded. The clicks are given different points within the rows.
    harness.click(QStringLiteral("radioRow1"), QPointF(0.95, 0.5));
    harness.click(QStringLiteral("radioRow1"));
    harness.click(QStringLiteral("radioRow2"), QPointF(0.02, 0.1));
    EXPECT_EQ(activations(), QStringList({"radio:english", "radio:english", "radio:chinese"}));
    // After "chinese" is chosen, the index is 2 and only dot 2 is marked.
    EXPECT_EQ(harness.property(QStringLiteral("radio"), "selectedIndex").toInt(), 2);
    EXPECT_TRUE(harness.property(QStringLiteral("radioDot2"), "selected").toBool());
    EXPECT_FALSE(harness.property(QStringLiteral("radioDot1"), "selected").toBool());
}

TEST_F(QmlChoice, RadioDrawsHairlinesBetweenRowsAndSubtitlesOnlyWhenGiven)
{
    // Three options give two hairlines, one between each pair of rows. Option 0 has a non-empty
    // subtitle and shows it. Option 1's empty subtitle and option 2's absent one both stay hidden.
    EXPECT_EQ(harness.visibleCount(QStringLiteral("radioHairline")), 2);
    EXPECT_TRUE(harness.item(QStringLiteral("radioSubtitle0"))->isVisible());
    EXPECT_FALSE(harness.item(QStringLiteral("radioSubtitle1"))->isVisible());
    EXPECT_FALSE(harness.item(QStringLiteral("radioSubtitle2"))->isVisible());
    // A selection that matches no option gives index -1 and leaves every dot unmarked.
    harness.root()->setProperty("language", QStringLiteral("klingon"));
    EXPECT_EQ(harness.property(QStringLiteral("radio"), "selectedIndex").toInt(), -1);
    for (const char *dot : {"radioDot0", "radioDot1", "radioDot2"}) {
        EXPECT_FALSE(harness.property(QLatin1String(dot), "selected").toBool()) << dot;
    }
}

TEST_F(QmlChoice, TabsActivateOnEveryClickAndTheCapsuleFollows)
{
    // tab0 is already selected ("general"), yet clicking it still emits.
    harness.click(QStringLiteral("tab0"));
    harness.click(QStringLiteral("tab2"));
    EXPECT_EQ(activations(), QStringList({"tab:general", "tab:billing"}));
    QQuickItem *capsule = harness.item(QStringLiteral("tabCapsule"));
    QQuickItem *billing = harness.item(QStringLiteral("tab2"));
    // The capsule lines up with the selected tab in scene coordinates, so it sits where billing is
    // drawn, not just at the same offset inside the bar.
    EXPECT_EQ(capsule->mapToScene(QPointF(0, 0)).x(), billing->mapToScene(QPointF(0, 0)).x());
    EXPECT_EQ(capsule->width(), billing->width());
    // An unknown tab value hides the capsule instead of leaving it on the last tab.
    harness.root()->setProperty("tab", QStringLiteral("nowhere"));
    EXPECT_FALSE(capsule->isVisible());
    // Tabs are as wide as their captions; the bar is their sum with its gaps and padding.
    QQuickItem *bar = harness.item(QStringLiteral("tabs"));
    const double tabs = harness.item(QStringLiteral("tab0"))->width() +
                        harness.item(QStringLiteral("tab1"))->width() + billing->width();
    // Three tabs have two gaps of 4, and there is padding of 4 at each end. If the tabs sum to
    // 200, for example, the bar is 216 wide.
    EXPECT_EQ(bar->width(), tabs + 2 * 4 + 2 * 4);
    // Different widths show that tabs are sized by their captions, not given equal shares.
    EXPECT_NE(harness.item(QStringLiteral("tab0"))->width(), harness.item(QStringLiteral("tab1"))->width());
}

} // namespace
