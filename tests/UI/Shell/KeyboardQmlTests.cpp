#include "UI/Shell/InterfaceEngine.h"
#include "UI/Style/Motion.h"

#include "support/FakeAppState.h"
#include "support/QmlHarness.h"

#include <QAccessible>
#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// What a screen reader hears for the focused control: its role and its name.
QString heard(QQuickItem *item)
{
    QAccessibleInterface *accessible = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    if (!accessible) {
        return QStringLiteral("(nothing)");
    }
    const QAccessible::Role role = accessible->role();
    const char *name = role == QAccessible::Button         ? "button"
                       : role == QAccessible::CheckBox     ? "switch"
                       : role == QAccessible::RadioButton  ? "radio"
                       : role == QAccessible::PageTab      ? "tab"
                       : role == QAccessible::EditableText ? "field"
                       : role == QAccessible::Link         ? "link"
                                                           : "other";
    return QLatin1String(name) + QStringLiteral(": ") + accessible->text(QAccessible::Name);
}

// Tab from the start until the focus comes back round, with what each stop says; each stop also shows
// the Theme's focus ring.
QStringList tabStops(QmlHarness &harness, QStringList *ringless = nullptr)
{
    QStringList stops;
    QQuickItem *first = nullptr;
    // Tab moves on from the focused item; at first that is the screen itself.
    harness.root()->forceActiveFocus();
    for (int step = 0; step < 60; ++step) {
        harness.press(Qt::Key_Tab);
        QQuickItem *focused = harness.window()->activeFocusItem();
        if (!focused || focused == first) {
            break;
        }
        if (!first) {
            first = focused;
        }
        stops << heard(focused);
        QQuickItem *ring = findItem(focused, QStringLiteral("focusRing"));
        if (ringless && (!ring || !ring->isVisible())) {
            *ringless << stops.last();
        }
    }
    return stops;
}

struct Screen
{
    const char *name;
    QByteArray qml;
    QStringList stops;
};

TEST(KeyboardQml, TabReachesEveryControlInReadingOrderUnderItsNameAndShowsTheRing)
{
    FakeAppState stage;
    stage.serveServers({FakeAppState::server("tokyo", "Tokyo 2", "tokyo.example")}, QStringLiteral("tokyo"));
    stage.serveSubscription(FakeAppState::subscription(QStringLiteral("pro"), true, 1024, 1024 * 1024));
    stage.loadDashboard();
    InterfaceEngine::setAppState(&stage.state());
    const Screen screens[] = {
        {"dashboard",
         "import QtQuick\nimport Quorvane.UI\nItem { DashboardView {} }",
         {"button: dashboard", "button: servers", "button: settings", "button: diagnostics", "button: logs",
          "button: refresh", "button: sign out", "button: tap to connect", "button: server auto · Tokyo 2"}},
        {"settings",
         "import QtQuick\nimport Quorvane.UI\nItem { SettingsView { anchors.fill: parent } }",
         {"tab: general", "tab: advanced", "tab: billing", "tab: account", "radio: system default",
          "radio: English", "radio: 中文", "switch: launch at login", "switch: auto-connect on launch",
          "switch: auto-reconnect on network change", "switch: kill switch", "switch: show detailed logs",
          "button: report a bug"}},
        {"sign-in",
         "import QtQuick\nimport Quorvane.UI\nItem { LoginView { anchors.fill: parent } }",
         // "sign in" is off until both fields are filled, and off it takes no focus.
         {"field: email", "field: password", "link: create account", "link: forgot password"}},
    };
    for (const Screen &screen : screens) {
        SCOPED_TRACE(screen.name);
        QmlHarness harness;
        ASSERT_TRUE(harness.load(screen.qml, QSize(900, 1100))) << harness.errors().toStdString();
        stage.step(1s);
        QStringList ringless;
        EXPECT_EQ(tabStops(harness, &ringless).join('\n').toStdString(),
                  screen.stops.join('\n').toStdString());
        EXPECT_TRUE(ringless.isEmpty()) << ringless.join(", ").toStdString();
    }
    InterfaceEngine::setAppState(nullptr);
}

TEST(KeyboardQml, SpaceAndReturnActivateTheFocusedControl)
{
    QmlHarness harness;
    ASSERT_TRUE(harness.load(R"(
import QtQuick
import Quorvane.UI.Components
Column {
    property int toggles: 0
    property int clicks: 0
    width: 300
    QVSwitch { objectName: "switch"; onToggled: parent.toggles += 1 }
    QVActionRow { objectName: "row"; width: 300; title: "report a bug"; onClicked: parent.clicks += 1 }
})")) << harness.errors().toStdString();
    harness.item(QStringLiteral("switch"))->forceActiveFocus();
    harness.press(Qt::Key_Space);
    harness.press(Qt::Key_Return);
    harness.press(Qt::Key_Tab);
    harness.press(Qt::Key_Enter);
    EXPECT_EQ(harness.root()->property("toggles").toInt(), 2);
    EXPECT_EQ(harness.root()->property("clicks").toInt(), 1);
}

// Escape closes the pop-up on top: as a scrim click where that closes it, else through its card's close
// button; the focus goes back where it was.
TEST(KeyboardQml, EscapeClosesTheTopPopUpAndGivesTheFocusBack)
{
    QmlHarness harness;
    ASSERT_TRUE(harness.load(R"(
import QtQuick
import Quorvane.UI.Components
Item {
    property bool lowerShown: false
    property bool upperShown: false
    property int lowerCloses: 0
    property int upperCloses: 0
    Rectangle { objectName: "before"; width: 10; height: 10; activeFocusOnTab: true }
    QVModal {
        isPresented: parent.lowerShown
        onDismissed: { parent.lowerCloses += 1; parent.lowerShown = false }
        modal: Component { QVModalCard { title: "logs"; closable: true } }
    }
    QVModal {
        isPresented: parent.upperShown
        dismissOnScrimTap: false
        modal: Component { QVModalCard { title: "sign out?"; closable: true; onClose: { root.upperCloses += 1; root.upperShown = false } } }
    }
    id: root
})")) << harness.errors().toStdString();
    QQuickItem *before = harness.item(QStringLiteral("before"));
    before->forceActiveFocus();
    harness.root()->setProperty("lowerShown", true);
    harness.root()->setProperty("upperShown", true);
    harness.press(Qt::Key_Escape);
    EXPECT_EQ(harness.root()->property("upperCloses").toInt(), 1);
    EXPECT_EQ(harness.root()->property("lowerCloses").toInt(), 0);
    harness.press(Qt::Key_Escape);
    EXPECT_EQ(harness.root()->property("lowerCloses").toInt(), 1);
    EXPECT_TRUE(before->hasActiveFocus());
}

// A pop-up that opens with its animation takes the focus once it shows, and Tab stays in it: nothing under
// the scrim is reached.
TEST(KeyboardQml, AShownPopUpHoldsTheFocus)
{
    QmlHarness harness;
    ASSERT_TRUE(harness.load(R"(
import QtQuick
import Quorvane.UI.Components
Item {
    property bool shown: false
    Rectangle { objectName: "beneath"; width: 10; height: 10; activeFocusOnTab: true }
    QVModal {
        objectName: "modal"
        isPresented: parent.shown
        modal: Component {
            QVModalCard {
                title: "settings"; closable: true
                QVSwitch { objectName: "inside" }
            }
        }
    }
})")) << harness.errors().toStdString();
    const auto inPopUp = [&] {
        for (QQuickItem *at = harness.window()->activeFocusItem(); at; at = at->parentItem()) {
            if (at->objectName() == QStringLiteral("modalPopup")) {
                return true;
            }
        }
        return false;
    };
    harness.item(QStringLiteral("beneath"))->forceActiveFocus();
    Motion::shared()->setInstant(false);
    harness.root()->setProperty("shown", true);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return harness.item(QStringLiteral("modal"))->property("presence") == 1.0; }));
    EXPECT_TRUE(inPopUp());
    for (int step = 0; step < 4; ++step) {
        harness.press(Qt::Key_Tab);
        EXPECT_TRUE(inPopUp()) << step;
    }
    Motion::shared()->setInstant(true);
}

} // namespace
