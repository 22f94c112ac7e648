// The server selector: its list with every health and latency band, a choice, each notice, the empty
// list, a list longer than its height and the form with its own card. Each server has a loopback host of
// its own, so the prober's attempts never leave the machine, and the latency samples shown are supplied
// here.

#include "SceneAppState.h"
#include "ScenePointer.h"
#include "SceneRegistry.h"

#include "Core/API/APIError.h"
#include "Core/Network/ServerPing.h"
#include "support/PingSamples.h"
#include "support/QmlHarness.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <cstdio>

namespace {

// One row of the table that lists every band.
struct Listed
{
    const char *id;
    const char *name;
    const char *region;
    const char *protocol;
    ServerHealthStatus health;
    // None leaves that figure out of the server's summary.
    std::optional<double> cpu;
    std::optional<double> memory;
    // Milliseconds; negative for a failed probe, none when the prober has no sample.
    std::optional<double> latency;
};

// Ranked: the three measured ones by latency, then the failed and the unmeasured one by sortOrder.
const Listed everyBand[] = {
    {"fra", "Frankfurt", "de", "trojan", ServerHealthStatus::down, std::nullopt, std::nullopt, -1.0},
    {"osa", "Osaka", "jp", "trojan", ServerHealthStatus::medium, 67.0, std::nullopt, 118.0},
    {"tyo", "Tokyo 1", "jp", "hy2", ServerHealthStatus::fast, 23.0, 41.0, 34.0},
    {"sin", "Singapore", "sg", "vless", ServerHealthStatus::slow, std::nullopt, 88.0, 236.4},
    {"lax", "Los Angeles", nullptr, "TUIC", ServerHealthStatus::unknown, std::nullopt, std::nullopt,
     std::nullopt},
};

// Twelve cities for the long list. Ids are the names lowercased with spaces removed, so "Hong
// Kong" becomes "hongkong".
const char *const manyCities[] = {"Tokyo",  "Osaka",  "Seoul",     "Taipei", "Hong Kong", "Singapore",
                                  "Sydney", "Mumbai", "Frankfurt", "London", "New York",  "Seattle"};

ServerSummary summary(const QString &id, const QString &name, int sortOrder)
{
    ServerSummary server;
    server.id = id;
    server.name = name;
    server.protocolKind = QStringLiteral("trojan");
    server.host = QStringLiteral("127.0.0.%1").arg(sortOrder + 1);
    server.port = 8443;
    server.sortOrder = sortOrder;
    return server;
}

// sortOrder follows the table's order: fra 1, osa 2, tyo 3, sin 4, lax 5.
void showEveryBand(SceneAppState &app)
{
    QList<ServerSummary> servers;
    PingService::Samples samples;
    int sortOrder = 0;
    for (const Listed &listed : everyBand) {
        ServerSummary server = summary(QLatin1String(listed.id), QString::fromUtf8(listed.name), ++sortOrder);
        // A null region leaves the summary's region unset, as for Los Angeles.
        if (listed.region) {
            server.region = QLatin1String(listed.region);
        }
        server.protocolKind = QLatin1String(listed.protocol);
        server.healthStatus = listed.health;
        server.cpuPct = listed.cpu;
        server.memPct = listed.memory;
        // A negative latency becomes a failed sample at 2000. A missing latency adds no sample, so
        // lax stays unmeasured.
        if (listed.latency) {
            // The key is taken from the finished summary, after its host and port are set.
            samples[ServerPing::key(server)] =
                *listed.latency < 0 ? measuredSample(2000, false) : measuredSample(*listed.latency);
        }
        servers.append(server);
    }
    // tyo is passed as the chosen server.
    app.showServers(servers, QStringLiteral("tyo"), samples);
}

// All are fast, with latency 20 + 17 × sortOrder: Tokyo (1) gets 37 ms and Seattle (12) gets 224
// ms. No server is chosen.
void showManyServers(SceneAppState &app)
{
    QList<ServerSummary> servers;
    PingService::Samples samples;
    int sortOrder = 0;
    for (const char *city : manyCities) {
        ServerSummary server =
            summary(QString::fromLatin1(city).toLower().remove(' '), QString::fromLatin1(city), ++sortOrder);
        server.healthStatus = ServerHealthStatus::fast;
        samples[ServerPing::key(server)] = measuredSample(20.0 + 17.0 * sortOrder);
        servers.append(server);
    }
    app.showServers(servers, std::nullopt, samples);
}

// Returns the item's centre in window coordinates. A missing item is reported and gives QPoint(),
// so the click lands at the window's corner instead of stopping the scene.
QPoint centreOf(const SceneContext &context, const QString &objectName)
{
    QQuickItem *item = findItem(context.window->contentItem(), objectName);
    if (!item) {
        std::fprintf(stderr, "no item %s in the scene\n", qPrintable(objectName));
        return {};
    }
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// Settles after the click, so the state has acted on it before the picture is taken.
void click(const SceneContext &context, const QString &objectName)
{
    QTest::mouseClick(context.window, Qt::LeftButton, {}, centreOf(context, objectName));
    context.app->settle();
}

// Lists every band before the picture, then lets `act` work the shown view.
template <void (*act)(const SceneContext &)>
void everyBandThen(const SceneContext &context, bool shown)
{
    if (!shown) {
        showEveryBand(*context.app);
        return;
    }
    act(context);
}

// Used for the plain list, with nothing done after showing.
void nothing(const SceneContext &) {}

void chooseOsaka(const SceneContext &context)
{
    click(context, QStringLiteral("serverRow-osa"));
}

void refreshUnanswered(const SceneContext &context)
{
    // The answer is cleared before the click, as the scene named refreshing is meant to catch the
    // refresh in progress.
    context.app->api().serverLists.answer = nullptr;
    click(context, QStringLiteral("serverSelectorRefresh"));
}

void refreshAnswered(const SceneContext &context)
{
    click(context, QStringLiteral("serverSelectorRefresh"));
}

void refreshFailing(const SceneContext &context)
{
    // Each server-list request now throws a timeout.
    context.app->api().serverLists.answer = []() -> ServerListResponse { throw APIError::timeout(); };
    click(context, QStringLiteral("serverSelectorRefresh"));
}

void hoverHealthBadge(const SceneContext &context)
{
    // Points at Tokyo 1's health badge.
    hoverOver(context, QStringLiteral("serverHealth-tyo"));
    // Tool tips open after their delay.
    QTest::qWait(700);
}

// Only fills the long list; nothing is done once the window is shown.
void manyServers(const SceneContext &context, bool shown)
{
    if (!shown) {
        showManyServers(*context.app);
    }
}

void chosenWithoutNotice(const SceneContext &context, bool shown)
{
    if (!shown) {
        // Osaka is preferred before the list is shown, unlike chooseOsaka, which clicks its row in
        // the shown view.
        context.app->state().setPreferredServerID(QStringLiteral("osa"));
        showEveryBand(*context.app);
    }
}

// The pop-up size shared by most selector scenes.
constexpr QSize popUp{640, 640};

const SceneRegistration list{
    {"server-selector", "ServerSelectorPopUpScene.qml", popUp, everyBandThen<nothing>}};
const SceneRegistration chosen{
    {"server-selector-chosen", "ServerSelectorPopUpScene.qml", popUp, everyBandThen<chooseOsaka>}};
const SceneRegistration refreshing{
    {"server-selector-refreshing", "ServerSelectorPopUpScene.qml", popUp, everyBandThen<refreshUnanswered>}};
const SceneRegistration refreshed{
    {"server-selector-refreshed", "ServerSelectorPopUpScene.qml", popUp, everyBandThen<refreshAnswered>}};
const SceneRegistration refreshFailed{
    {"server-selector-refresh-failed", "ServerSelectorPopUpScene.qml", popUp, everyBandThen<refreshFailing>}};
const SceneRegistration toolTip{
    {"server-selector-tooltip", "ServerSelectorPopUpScene.qml", popUp, everyBandThen<hoverHealthBadge>}};
// No setup, so no servers are shown; it uses a shorter 640 x 420 window.
const SceneRegistration empty{{"server-selector-empty", "ServerSelectorPopUpScene.qml", {640, 420}, {}}};
const SceneRegistration scrolling{
    {"server-selector-long", "ServerSelectorPopUpScene.qml", popUp, manyServers}};
// A different QML, at 600 x 480.
const SceneRegistration chromed{
    {"server-selector-chromed", "ServerSelectorChromedScene.qml", {600, 480}, chosenWithoutNotice}};

} // namespace
