#include "App/AppState.h"
#include "App/ClientProgram.h"
#include "App/Demo/DemoRegions.h"
#include "Core/Network/ServerPing.h"
#include "LoopbackGuard.h"
#include "support/AsyncTest.h"
#include "support/QmlHarness.h"

#include <QApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The program's names and window rule, as the tests set them, back after the program's start-up.
class ProgramIdentity
{
public:
    ~ProgramIdentity()
    {
        QApplication::setOrganizationName(m_organization);
        QApplication::setApplicationName(m_application);
        QApplication::setDesktopFileName(m_desktopFile);
        QApplication::setQuitOnLastWindowClosed(m_quitOnLastWindowClosed);
    }

private:
    QString m_organization = QApplication::organizationName();
    QString m_application = QApplication::applicationName();
    QString m_desktopFile = QApplication::desktopFileName();
    bool m_quitOnLastWindowClosed = QApplication::quitOnLastWindowClosed();
};

QQuickItem *windowContent()
{
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (auto *quick = qobject_cast<QQuickWindow *>(window); quick && quick->isVisible()) {
            return quick->contentItem();
        }
    }
    return nullptr;
}

// The visible items of that name in the window, in the order of the visual tree.
QList<QQuickItem *> shownItems(QQuickItem *item, const QString &objectName)
{
    QList<QQuickItem *> found;
    if (!item || !item->isVisible()) {
        return found;
    }
    if (item->objectName() == objectName) {
        found << item;
    }
    for (QQuickItem *child : item->childItems()) {
        found << shownItems(child, objectName);
    }
    return found;
}

// The status card's rows as the window shows them, label to value, the "since" row last.
QList<std::pair<QString, QString>> statusRows()
{
    QList<std::pair<QString, QString>> rows;
    for (const QString &name : {QStringLiteral("statusRow"), QStringLiteral("statusSinceRow")}) {
        for (QQuickItem *row : shownItems(windowContent(), name)) {
            rows.append({row->property("label").toString(), row->property("value").toString()});
        }
    }
    return rows;
}

QStringList statusRowLabels()
{
    QStringList labels;
    for (const auto &[label, value] : statusRows()) {
        labels << label;
    }
    return labels;
}

QString statusRowValue(const QString &label)
{
    for (const auto &[rowLabel, value] : statusRows()) {
        if (rowLabel == label) {
            return value;
        }
    }
    return {};
}

QString shownText(const QString &objectName)
{
    const QList<QQuickItem *> items = shownItems(windowContent(), objectName);
    return items.isEmpty() ? QString() : items.first()->property("text").toString();
}

bool waitFor(const std::function<bool()> &condition)
{
    // The simulated service answers after 400 ms, the tunnel comes up after about a second and the rates
    // need two traffic readings a second apart; a loaded machine may take longer.
    return QTest::qWaitFor(condition, 20000);
}

} // namespace

// The program's own demo start-up, signed in and connected as a newcomer would: every server measured,
// the status card with its ping, rate, session and since rows, the leak badge protected, and nothing
// that tried to leave the machine.
TEST(DemoStartup, ConnectedDemoShowsALiveNetworkAndStaysOnTheMachine)
{
    ASSERT_TRUE(LoopbackGuard::isArmed());
    LoopbackGuard::takeRefused();
    const ProgramIdentity identity;
    // As every window of the tests: the GL driver's own allocations would count as leaks.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    ClientProgram::prepare();
    auto *application = qobject_cast<QApplication *>(QCoreApplication::instance());
    ASSERT_TRUE(application);
    auto started = ClientProgram::start(*application, {.demo = true});
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<ClientProgram>>(started));
    std::unique_ptr<ClientProgram> program = std::move(std::get<std::unique_ptr<ClientProgram>>(started));
    AppState &state = program->state();

    state.setHasOnboarded(true);
    state.setAppLanguageRaw(QStringLiteral("english"));
    state.startLogin(QStringLiteral("ada@example.com"), QStringLiteral("demo"));
    ASSERT_TRUE(waitFor(
        [&] { return state.isLoggedIn() && !state.servers().isEmpty() && !state.isRefreshingDashboard(); }));
    // The first batch of probes, before the tunnel is up.
    ASSERT_TRUE(
        waitFor([&] { return state.ping().samples().size() == std::size_t(state.servers().size()); }));
    for (const ServerSummary &server : state.servers()) {
        EXPECT_TRUE(state.ping().samples().contains(ServerPing::key(server))) << server.name.toStdString();
    }

    state.startConnect();
    ASSERT_TRUE(waitFor([&] { return state.connectionState().kind() == ConnectionState::Kind::connected; }));
    EXPECT_EQ(state.connection().leakProbe().preConnectIp(), DemoRegions::homeAddress);
    EXPECT_TRUE(waitFor([&] {
        return statusRowLabels() == QStringList{"route", "server", "ping", "rate", "session", "since"};
    })) << statusRowLabels().join(", ").toStdString();
    EXPECT_TRUE(statusRowValue(QStringLiteral("ping")).endsWith(QLatin1String(" ms")))
        << statusRowValue(QStringLiteral("ping")).toStdString();
    EXPECT_TRUE(waitFor([&] { return shownText(QStringLiteral("leakLabel")) == QLatin1String("protected"); }))
        << shownText(QStringLiteral("leakLabel")).toStdString();
    EXPECT_TRUE(shownText(QStringLiteral("leakDetail")).contains(QLatin1String("Singapore")))
        << shownText(QStringLiteral("leakDetail")).toStdString();
    // The engine's selector is on the chosen server, and its counters move.
    ASSERT_TRUE(state.activeOutboundServer());
    EXPECT_EQ(state.activeOutboundServer()->id, QStringLiteral("node-sg-1"));
    const qint64 download = state.traffic().totalDownlinkBytes();
    EXPECT_TRUE(waitFor([&] { return state.traffic().totalDownlinkBytes() > download; }));

    // Disconnected, the internet sees the first address again.
    state.startToggleConnection();
    ASSERT_TRUE(
        waitFor([&] { return state.connectionState().kind() == ConnectionState::Kind::disconnected; }));
    auto lookup = track(state.connection().leakProbe().fetchPublicIp(false));
    ASSERT_TRUE(waitFor([&] { return lookup->done(); }));
    EXPECT_EQ(lookup->get(), DemoRegions::homeAddress);

    // Probes and requests cut short by the end finish on the next turns.
    program.reset();
    QTest::qWait(100);
    EXPECT_EQ(LoopbackGuard::takeRefused(), std::vector<std::string>());
}
