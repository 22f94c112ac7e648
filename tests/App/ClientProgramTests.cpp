#include "App/ClientProgram.h"

#include "App/AppState.h"
#include "Core/Tunnel/ConnectionControllerHarness.h"
#include "Core/Utilities/FilePaths.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

int trayMenus()
{
    int count = 0;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        count += qobject_cast<QMenu *>(widget) ? 1 : 0;
    }
    return count;
}

// The demo client, made and then taken down as after its event loop returned, from each state a user
// quits in: nothing that reads the state (the tray item above all) may outlive it, and the demo folder
// goes last.
TEST(ClientProgramTest, GoesDownInTheReverseOrderOfMakingFromEveryState)
{
    struct Case
    {
        const char *name;
        std::function<void(AppState &)> reach;
    };
    const auto setConnection = [](const ConnectionState &next) {
        return
            [next](AppState &state) { ConnectionControllerTestAccess::setState(state.connection(), next); };
    };
    const Case cases[] = {
        {"signed out", [](AppState &) {}},
        {"connecting", setConnection(ConnectionState::connecting())},
        {"connected", setConnection(ConnectionState::connected(ConnectionMetadata::make({})))},
        {"a pop-up open", [](AppState &state) { state.setActiveDashboardModal(DashboardModal::settings); }},
    };
    // As every other window of the tests: the GL driver, unloaded at exit, leaves allocations no
    // suppression can name.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    const int menusBefore = trayMenus();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto started = ClientProgram::start(*qApp, {.demo = true});
        auto *made = std::get_if<std::unique_ptr<ClientProgram>>(&started);
        ASSERT_NE(made, nullptr);
        std::unique_ptr<ClientProgram> program = std::move(*made);
        const QString dataFolder = FilePaths::applicationSupport();
        // The tray item comes with the window's first appearance.
        ASSERT_TRUE(QTest::qWaitFor([&] { return trayMenus() > menusBefore; }, 5000));
        AppState &state = program->state();
        c.reach(state);
        QCoreApplication::processEvents();
        // Menus a change replaced.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        int menusWhenTheStateWent = -1;
        QObject::connect(&state, &QObject::destroyed, [&] { menusWhenTheStateWent = trayMenus(); });
        program.reset();
        EXPECT_EQ(menusWhenTheStateWent, menusBefore);
        EXPECT_EQ(trayMenus(), menusBefore);
        EXPECT_FALSE(QDir(dataFolder).exists());
    }
}

} // namespace
