// The settings card on each tab (and the billing tab with its error), the logs pop-up with lines of every
// level and empty, and the diagnostics pop-up, over the scene's application state.

#include "SceneAppState.h"
#include "SceneRegistry.h"

#include "App/AppState.h"
#include "Core/API/APIError.h"
#include "Core/Logs/LogStore.h"

#include <QQuickItem>

namespace {

// Each scene first loads the dashboard: the settings read the plan and the account from it.
std::function<void(const SceneContext &, bool)> onTab(const char *tab)
{
    return [tab](const SceneContext &context, bool shown) {
        if (!shown) {
            context.app->loadDashboard();
            context.root->setProperty("tab", QString::fromLatin1(tab));
        }
    };
}

// The reset row after its first tap: armed, with its hint under the tab.
void armReset(const SceneContext &context, bool shown)
{
    onTab("account")(context, shown);
    if (shown) {
        if (auto *row = context.root->findChild<QQuickItem *>(QStringLiteral("resetDeviceRow"))) {
            QMetaObject::invokeMethod(row, "clicked");
        }
    }
}

// The billing tab after the portal could not be opened: the service was out of reach.
void billingFailed(const SceneContext &context, bool shown)
{
    onTab("billing")(context, shown);
    if (shown) {
        if (auto *row = context.root->findChild<QQuickItem *>(QStringLiteral("billingRow"))) {
            QMetaObject::invokeMethod(row, "clicked");
        }
        context.app->settle();
        context.app->api().billingPortals.failAll(APIError::offline());
        context.app->settle();
    }
}

LogStore &sceneLog(const SceneContext &context)
{
    return context.app->state().connection().logStore();
}

void fillLog(const SceneContext &context, bool shown)
{
    using Level = LogLine::Level;
    using Source = LogLine::Source;
    if (shown) {
        // The store publishes after its short delay.
        context.app->advance(LogStore::flushDelay * 2);
        return;
    }
    context.app->loadDashboard();
    sceneLog(context).clear();
    const struct
    {
        Source source;
        Level level;
        const char *message;
    } lines[] = {
        {Source::app, Level::info, "signed in"},
        {Source::app, Level::debug, "dashboard refresh: subscription, servers, config"},
        {Source::helper, Level::info, "tunnel profile loaded"},
        {Source::singBox, Level::info, "inbound/tun[tun-in]: started at qv0"},
        {Source::singBox, Level::warn,
         "outbound/trojan[proxy]: tls handshake took 1840 ms to [redacted]:443; retrying with a fresh "
         "connection before the route is marked slow"},
        {Source::system, Level::warn, "network path changed: wifi → wired"},
        {Source::singBox, Level::error, "dns: exchange failed for api.example.com: i/o timeout"},
        {Source::app, Level::debug, "latency probe: 6 servers, 5 answered"},
        {Source::helper, Level::error, "route install failed: permission denied"},
        {Source::app, Level::info, "connected"},
    };
    Clock &clock = context.app->state().clock();
    for (const auto &line : lines) {
        sceneLog(context).append(
            LogLine::make(line.source, line.level, QString::fromUtf8(line.message), clock));
    }
}

void emptyLog(const SceneContext &context, bool shown)
{
    if (!shown) {
        context.app->loadDashboard();
        sceneLog(context).clear();
    }
}

const SceneRegistration settingsGeneral{
    {"settings-general", "SettingsScene.qml", {620, 1180}, onTab("general")}};
const SceneRegistration settingsAdvanced{
    {"settings-advanced", "SettingsScene.qml", {620, 640}, onTab("advanced")}};
const SceneRegistration settingsBilling{
    {"settings-billing", "SettingsScene.qml", {620, 640}, onTab("billing")}};
const SceneRegistration settingsBillingFailed{
    {"settings-billing-failed", "SettingsScene.qml", {620, 640}, billingFailed}};
const SceneRegistration settingsAccount{
    {"settings-account", "SettingsScene.qml", {620, 760}, onTab("account")}};
const SceneRegistration settingsAccountArmed{
    {"settings-account-armed", "SettingsScene.qml", {620, 760}, armReset}};
const SceneRegistration logs{{"logs", "LogsScene.qml", {640, 560}, fillLog}};
const SceneRegistration logsEmpty{{"logs-empty", "LogsScene.qml", {640, 560}, emptyLog}};
const SceneRegistration diagnostics{
    {"diagnostics", "DiagnosticsScene.qml", {620, 820}, [](const SceneContext &context, bool shown) {
         if (!shown) {
             context.app->loadDashboard();
         }
     }}};

} // namespace
