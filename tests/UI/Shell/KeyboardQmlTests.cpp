#include "UI/Shell/InterfaceEngine.h"
#include "UI/Style/Motion.h"

#include "support/FakeAppState.h"
#include "support/QmlHarness.h"

#include <QAccessible>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <functional>
#include <utility>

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

// The sidebar row with that title.
QQuickItem *sidebarRow(QmlHarness &harness, const QString &title)
{
    for (int index = 0; index < 20; ++index) {
        QQuickItem *row = harness.item(QStringLiteral("sidebarRow") + QString::number(index));
        if (row && row->property("item").toMap().value(QStringLiteral("title")).toString() == title) {
            return row;
        }
    }
    return nullptr;
}

// Walks into a scroll area with Tab from the focused control before it, to its end, and back out with
// Shift+Tab; each stop shows whole with its focus ring. Gives the stops on the way down and on the way up,
// one line each.
std::pair<std::string, std::string> walkScrollArea(QmlHarness &harness, QQuickItem *area)
{
    const auto step = [&](bool backwards, QStringList &into) {
        harness.press(backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                      backwards ? Qt::ShiftModifier : Qt::NoModifier);
        QQuickItem *focused = harness.window()->activeFocusItem();
        if (!focused || !area->isAncestorOf(focused) || into.size() > 80) {
            return false;
        }
        QQuickItem *ring = findItem(focused, QStringLiteral("focusRing"));
        const QRectF shown = ring ? ring->mapRectToItem(area, ring->boundingRect())
                                  : focused->mapRectToItem(area, focused->boundingRect());
        EXPECT_GE(shown.top(), 0) << heard(focused).toStdString();
        EXPECT_LE(shown.bottom(), area->height()) << heard(focused).toStdString();
        // Controls' own buttons are heard only while a screen reader listens; name them by objectName.
        const QString name = heard(focused);
        into << (name == QStringLiteral("(nothing)") ? focused->objectName() : name);
        return true;
    };
    QStringList down, up;
    while (step(false, down)) {
    }
    while (step(true, up)) {
    }
    std::reverse(up.begin(), up.end());
    return {down.join('\n').toStdString(), up.join('\n').toStdString()};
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

// Every button and activatable row of the dashboard, a card, settings and a pop-up answers Space, Return
// and Enter alike, each press once: pill buttons took only Space before.
TEST(KeyboardQml, SpaceReturnAndEnterEachPressEveryControlOnce)
{
    FakeAppState stage;
    stage.serveServers({FakeAppState::server("tokyo", "Tokyo 2", "tokyo.example")}, QStringLiteral("tokyo"));
    // The plan does not load, so the dashboard offers its retry button.
    stage.loadDashboard();
    InterfaceEngine::setAppState(&stage.state());
    struct Control
    {
        // The focused control: an objectName, or the title of a sidebar row.
        const char *name;
        // What it emits: the signal of the object with this name (the control's own when empty).
        const char *emitter;
        const char *signal;
    };
    struct Screen
    {
        const char *name;
        QByteArray qml;
        // The property of the screen's root that shows the pop-up the controls lie in, if they do.
        const char *opens;
        std::vector<Control> controls;
    };
    const Screen screens[] = {
        {"dashboard",
         "import QtQuick\nimport Quorvane.UI\nDashboardView {}",
         nullptr,
         {{"connectionButton", "", SIGNAL(tapped())},
          {"serverRow", "", SIGNAL(tapped())},
          {"subscriptionRetry", "", SIGNAL(clicked())},
          {"sign out", "dashboardView", SIGNAL(showSignOutConfirmationChanged())}}},
        {"a card",
         "import QtQuick\nimport Quorvane.UI\nItem { FirstRunOnboardingCard { width: 480 } }",
         nullptr,
         {{"chooseServerButton", "", SIGNAL(clicked())}, {"skipSetupButton", "", SIGNAL(clicked())}}},
        {"settings",
         "import QtQuick\nimport Quorvane.UI\nItem { SettingsView { anchors.fill: parent } }",
         nullptr,
         {{"radioRow1", "languageOptions", SIGNAL(activated(QVariant))},
          {"switchRowSwitch", "", SIGNAL(toggled(bool))},
          {"reportBugRow", "", SIGNAL(clicked())},
          // Last: it opens another tab.
          {"tab1", "settingsTabBar", SIGNAL(activated(QVariant))}}},
        {"a pop-up",
         "import QtQuick\nimport Quorvane.UI\nDashboardView {}",
         "showSignOutConfirmation",
         {{"signOutCancel", "", SIGNAL(clicked())}, {"modalCardClose", "signOutCard", SIGNAL(close())}}},
    };
    const std::pair<Qt::Key, const char *> keys[] = {
        {Qt::Key_Space, "Space"}, {Qt::Key_Return, "Return"}, {Qt::Key_Enter, "Enter"}};
    for (const auto &[key, keyName] : keys) {
        for (const Screen &screen : screens) {
            QmlHarness harness;
            ASSERT_TRUE(harness.load(screen.qml, QSize(900, 1100))) << harness.errors().toStdString();
            for (const Control &control : screen.controls) {
                SCOPED_TRACE(testing::Message()
                             << keyName << " on " << control.name << " of " << screen.name);
                if (screen.opens) {
                    harness.root()->setProperty(screen.opens, true);
                }
                QQuickItem *focused = harness.item(QLatin1String(control.name));
                if (!focused) {
                    focused = sidebarRow(harness, QLatin1String(control.name));
                }
                ASSERT_TRUE(focused && focused->isVisible());
                QObject *emitter = *control.emitter ? harness.item(QLatin1String(control.emitter)) : focused;
                ASSERT_TRUE(emitter);
                QSignalSpy presses(emitter, control.signal);
                focused->forceActiveFocus(Qt::TabFocusReason);
                harness.press(key);
                EXPECT_EQ(presses.count(), 1);
                // The next control starts with nothing open over the screen.
                if (screen.opens) {
                    harness.root()->setProperty(screen.opens, false);
                }
                stage.state().setActiveDashboardModal(std::nullopt);
            }
        }
    }
    InterfaceEngine::setAppState(nullptr);
}

// Tab and Shift+Tab scroll each control they reach into view, in the settings (each of whose tabs opens
// at its top), the dashboard's column and the server list.
TEST(KeyboardQml, TheFocusedControlScrollsIntoView)
{
    FakeAppState stage;
    QList<ServerSummary> servers;
    for (int i = 0; i < 30; ++i) {
        const QString id = QStringLiteral("s%1").arg(i, 2, 10, QLatin1Char('0'));
        servers << FakeAppState::server(id, QStringLiteral("Server ") + id, id + QStringLiteral(".example"));
    }
    stage.serveServers(servers);
    stage.loadDashboard();
    InterfaceEngine::setAppState(&stage.state());

    {
        SCOPED_TRACE("settings");
        QmlHarness harness;
        ASSERT_TRUE(
            harness.load("import QtQuick\nimport Quorvane.UI\nItem { SettingsView { anchors.fill: parent } }",
                         QSize(440, 360)))
            << harness.errors().toStdString();
        QQuickItem *scroll = harness.item(QStringLiteral("settingsScroll"));
        // General first and account next: both run past the fold, so each leaves the area scrolled.
        const std::pair<int, const char *> tabs[] = {
            {0,
             "radio: system default\nradio: English\nradio: 中文\nswitch: launch at login\n"
             "switch: auto-connect on launch\nswitch: auto-reconnect on network change\nswitch: kill switch\n"
             "switch: show detailed logs\nbutton: report a bug"},
            {3, "field: redeem a code\nbutton: reset device registration\nbutton: clear saved login\n"
                "button: export diagnostics"},
            {2, "button: manage subscription"},
            {1, "radio: auto (recommended)\nradio: hysteria 2 only\nradio: trojan only\nradio: vless only"},
        };
        for (const auto &[tab, stops] : tabs) {
            SCOPED_TRACE(tab);
            harness.item(QStringLiteral("tab") + QString::number(tab))->forceActiveFocus(Qt::TabFocusReason);
            harness.press(Qt::Key_Return);
            EXPECT_EQ(scroll->property("contentY").toDouble(), 0);
            // The content follows the last tab.
            harness.item(QStringLiteral("tab3"))->forceActiveFocus(Qt::TabFocusReason);
            const auto [down, up] = walkScrollArea(harness, scroll);
            EXPECT_EQ(down, stops);
            EXPECT_EQ(up, down);
        }
    }
    {
        SCOPED_TRACE("dashboard");
        QmlHarness harness;
        ASSERT_TRUE(harness.load("import QtQuick\nimport Quorvane.UI\nDashboardView {}", QSize(420, 560)))
            << harness.errors().toStdString();
        sidebarRow(harness, QStringLiteral("sign out"))->forceActiveFocus(Qt::TabFocusReason);
        const auto [down, up] = walkScrollArea(harness, harness.item(QStringLiteral("dashboardScroll")));
        EXPECT_EQ(down, "button: tap to connect\nbutton: server auto · pick the fastest\nsubscriptionRetry");
        EXPECT_EQ(up, down);
    }
    {
        SCOPED_TRACE("server list");
        QmlHarness harness;
        ASSERT_TRUE(harness.load(
            "import QtQuick\nimport Quorvane.UI\nItem { ServerSelectorView { showsDone: true } }",
            QSize(480, 640)))
            << harness.errors().toStdString();
        harness.item(QStringLiteral("serverSelectorRefresh"))->forceActiveFocus(Qt::TabFocusReason);
        const auto [down, up] = walkScrollArea(harness, harness.item(QStringLiteral("serverSelectorList")));
        // The automatic row and every server, once each, in the list's order both ways.
        QStringList rows{QStringLiteral("radio: auto")};
        for (const ServerSummary &server : servers) {
            rows << QStringLiteral("radio: ") + server.name;
        }
        EXPECT_EQ(down, rows.join('\n').toStdString());
        EXPECT_EQ(up, down);
    }
    InterfaceEngine::setAppState(nullptr);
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

// Tab and Shift+Tab go round a shown pop-up's controls in both directions, from the pop-up itself too
// (as it holds the focus when it opens), and a pop-up over another keeps them to its own.
TEST(KeyboardQml, TabAndShiftTabGoRoundThePopUpOnTop)
{
    QmlHarness harness;
    ASSERT_TRUE(harness.load(R"(
import QtQuick
import Quorvane.UI.Components
Item {
    id: root
    property bool lowerShown: false
    property bool upperShown: false
    Rectangle { width: 10; height: 10; activeFocusOnTab: true }
    QVModal {
        isPresented: root.lowerShown
        modal: Component {
            QVModalCard {
                title: "settings"; closable: true
                Column {
                    QVSwitch { objectName: "lowerSwitch" }
                    OutlinePillButtonStyle { objectName: "lowerButton"; text: "done" }
                }
            }
        }
    }
    Rectangle { y: 20; width: 10; height: 10; activeFocusOnTab: true }
    QVModal {
        isPresented: root.upperShown
        modal: Component {
            QVModalCard {
                title: "report a bug"
                Row {
                    OutlinePillButtonStyle { objectName: "upperCancel"; text: "cancel" }
                    GreenPillButtonStyle { objectName: "upperSend"; text: "send" }
                }
            }
        }
    }
    Rectangle { y: 40; width: 10; height: 10; activeFocusOnTab: true }
})")) << harness.errors().toStdString();
    struct Step
    {
        const char *opens;
        bool backwards;
        const char *focused;
    };
    const Step steps[] = {
        {"lowerShown", true, "lowerButton"},  {nullptr, false, "modalCardClose"},
        {nullptr, true, "lowerButton"},       {nullptr, true, "lowerSwitch"},
        {nullptr, true, "modalCardClose"},    {nullptr, false, "lowerSwitch"},
        {"upperShown", false, "upperCancel"}, {nullptr, false, "upperSend"},
        {nullptr, false, "upperCancel"},      {nullptr, true, "upperSend"},
        {nullptr, true, "upperCancel"},
    };
    int index = 0;
    for (const Step &step : steps) {
        if (step.opens) {
            harness.root()->setProperty(step.opens, true);
        }
        if (step.backwards) {
            harness.press(Qt::Key_Backtab, Qt::ShiftModifier);
        } else {
            harness.press(Qt::Key_Tab);
        }
        QQuickItem *focused = harness.window()->activeFocusItem();
        EXPECT_EQ(focused ? focused->objectName().toStdString() : "(nothing)", step.focused)
            << "step " << index;
        ++index;
    }
}

} // namespace
