/*
 * Drives AppState through its fixture's fake services, virtual clock and settings store. The
 * settings tests check that values are read from the store at each access and that a change signal
 * is emitted only when a value really changes. Other tests check language resolution, and that
 * connectedness starts and stops the traffic and outbound pollers and the ping prober. Server
 * lookups, pop-up closing and the storage warning are covered too. Most tests arrange the session
 * store or services first and only then call makeState. The second fixture adds a fake engine API,
 * then checks how the polled outbound tag is matched through the cached configuration to a listed
 * server.
 */
#include "App/AppStateHarness.h"
#include "Core/Network/ServerPing.h"
#include "support/FakeEngineAPI.h"

#include <QFile>

namespace {

// Uses a fixed wall time rather than the virtual clock, so every call builds the same connected
// state whenever it runs.
ConnectionState connected()
{
    return ConnectionState::connected(
        ConnectionMetadata::make(WallTime(std::chrono::seconds(1'800'000'000))));
}

} // namespace

// Adds a sign-in helper on top of AppStateFixture's store, fake API, clock and stepping helpers.
class AppStateTest : public AppStateFixture
{
protected:
    // Signed in with the given servers listed.
    void signInWithServers(const QList<ServerSummary> &servers, std::optional<QString> recommended = {})
    {
        // The session goes into the store before makeState, and the refresh below is tied to that
        // state's session generation.
        storeSession();
        makeState();
        // The lambda captures servers and recommended by value, so the answer stays valid after
        // this helper returns.
        api->serverLists.answer = [servers, recommended] { return ServerListResponse{servers, recommended}; };
        auto done = track(state->refreshServers(false, state->sessionGeneration()));
        // An ASSERT failure here returns only from this helper; the calling test goes on with the
        // failure recorded.
        ASSERT_TRUE(stepUntil([&] { return done->done(); }));
        // The refresh must report true, or the list below would not have been taken.
        ASSERT_TRUE(done->get());
    }
};

TEST_F(AppStateTest, StartsIdleWithPollersStoppedAndNothingToProbe)
{
    makeState();
    EXPECT_EQ(state->connectionState(), ConnectionState::idle());
    EXPECT_EQ(state->connectionStateKind(), "idle");
    EXPECT_FALSE(state->ping().isRunning());
    EXPECT_FALSE(state->traffic().isRunning());
    EXPECT_FALSE(state->activeOutbound().isRunning());
    // Both were told to stop once, at start.
    EXPECT_EQ(state->traffic().pollGeneration(), 1);
    EXPECT_EQ(state->activeOutbound().pollGeneration(), 1);
    EXPECT_FALSE(state->isLoggedIn());
    // No session was stored, so the generation has not moved from zero.
    EXPECT_EQ(state->sessionGeneration(), 0);
}

TEST_F(AppStateTest, SettingsReadTheirDefaultsAndTheStoreAtEveryAccess)
{
    makeState();
    EXPECT_FALSE(state->launchAtLogin());
    EXPECT_FALSE(state->autoConnectOnLaunch());
    EXPECT_TRUE(state->autoReconnect());
    EXPECT_FALSE(state->showDetailedLogs());
    EXPECT_EQ(state->appLanguageRaw(), "system");
    EXPECT_EQ(state->protocolModeRaw(), "auto");
    EXPECT_EQ(state->preferredServerID(), "");
    EXPECT_FALSE(state->hasOnboarded());

    // Written by someone else: seen at the next read.
    settings.setValue("autoReconnect", false);
    settings.setValue("protocolMode", "vless");
    // Both values changed behind the state's back and are still seen, which shows nothing was
    // cached at the first read.
    EXPECT_FALSE(state->autoReconnect());
    EXPECT_EQ(state->protocolModeRaw(), "vless");
}

TEST_F(AppStateTest, SettingsWriteTheStoreAndNotifyOnlyRealChanges)
{
    makeState();
    QSignalSpy launch(state.get(), &AppState::launchAtLoginChanged);
    QSignalSpy mode(state.get(), &AppState::protocolModeRawChanged);

    state->setLaunchAtLogin(true);
    // A second write of the same value must not emit again.
    state->setLaunchAtLogin(true);
    // Writing the value that already reads back emits nothing, but it is still stored.
    state->setProtocolModeRaw("auto"); // the default, now written
    state->setProtocolModeRaw("hy2");

    // Only the first setLaunchAtLogin(true) changed anything.
    EXPECT_EQ(launch.count(), 1);
    // Only "hy2" counts, since "auto" matched what was already read.
    EXPECT_EQ(mode.count(), 1);
    EXPECT_EQ(settings.value("launchAtLogin"), QVariant(true));
    EXPECT_EQ(settings.value("protocolMode"), QVariant("hy2"));
    // The QML side writes through the property system.
    EXPECT_TRUE(state->setProperty("hasOnboarded", true));
    EXPECT_EQ(settings.value("hasOnboarded"), QVariant(true));
}

TEST_F(AppStateTest, TheAutoReconnectSettingDecidesWhetherANetworkChangeReconnects)
{
    // The fake path source is moved into the services, so the shared state pointer is kept to
    // deliver network changes to it afterwards.
    AppState::Services services = fakeServices();
    auto paths = std::make_unique<FakePathSource>();
    const std::shared_ptr<FakePathSource::State> pathState = paths->state();
    services.pathSource = std::move(paths);
    storeSession();
    makeState(true, std::move(services));
    auto connect = track(state->connect());
    ASSERT_TRUE(stepUntil([&] { return connect->done(); }));
    ASSERT_EQ(state->connectionState().kind(), Kind::connected);
    const NetworkPath satisfied =
        FakePathSource::path(NetworkPath::Status::satisfied, {NetworkPath::InterfaceType::wifi});

    state->setAutoReconnect(false);
    ASSERT_TRUE(FakePathSource::deliver(pathState, satisfied));
    // settle runs the queued work so the delivered path reaches the connection before it is
    // checked.
    settle();
    // With autoReconnect off, a satisfied path leaves the tunnel connected.
    EXPECT_EQ(state->connection().state().kind(), Kind::connected);

    state->setAutoReconnect(true);
    ASSERT_TRUE(FakePathSource::deliver(pathState, satisfied));
    settle();
    // The same path with the setting on moves the connection to reconnecting.
    EXPECT_EQ(state->connection().state().kind(), Kind::reconnecting);
}

TEST_F(AppStateTest, TextsFollowTheLanguageSettingAndElseTheSystem)
{
    makeState();
    struct Row
    {
        const char *setting;
        const char *system;
        const char *expected;
    };
    // An explicit setting wins over the system language. "system" and an unknown value such as
    // "klingon" both fall back to it, so zh-TW gives zh and fr-FR gives en.
    const Row rows[] = {
        {"english", "zh-CN", "en"}, {"chinese", "en-US", "zh"}, {"system", "zh-Hans-CN", "zh"},
        {"system", "en-GB", "en"},  {"klingon", "zh-TW", "zh"}, {"klingon", "fr-FR", "en"},
    };
    for (const Row &row : rows) {
        systemLanguages.languages = {row.system};
        settings.setValue("appLanguage", row.setting);
        // t returns its first argument under English and its second under Chinese.
        EXPECT_EQ(state->t("en", "zh"), row.expected) << row.setting << " " << row.system;
        // The property reports the resolved language and not the raw setting, so "klingon" under
        // zh-TW reads "chinese".
        EXPECT_EQ(state->property("language").toString(),
                  QString(row.expected) == "zh" ? "chinese" : "english");
    }
}

TEST_F(AppStateTest, ChangingTheLanguageAnnouncesTheLanguageAndTheStateLabel)
{
    makeState();
    QSignalSpy language(state.get(), &AppState::languageChanged);
    QSignalSpy label(state.get(), &AppState::connectionStateLabelChanged);

    state->setAppLanguageRaw("english"); // same resolution as the English system
    EXPECT_EQ(language.count(), 0);
    state->setAppLanguageRaw("chinese");
    EXPECT_EQ(language.count(), 1);
    // The state label depends on the language, so it is announced again together with it.
    EXPECT_EQ(label.count(), 1);
    EXPECT_EQ(state->connectionStateLabel(), "未连接");

    // Bumping the revision announces the language again even though the setting did not change.
    state->setLanguageRevision(1);
    EXPECT_EQ(language.count(), 2);
}

TEST_F(AppStateTest, PingTargetsProbeHysteriaServersOnPort443)
{
    // The protocol is matched without regard to case, and "hy2", "hysteria2" and "Hysteria2" all
    // probe port 443. Plain "hysteria" and "trojan" keep their own port 8443.
    const QList<ServerSummary> servers = {
        server("a", "a.example", 8443, "HY2"),       server("b", "b.example", 8443, "hysteria2"),
        server("c", "c.example", 8443, "Hysteria2"), server("d", "d.example", 8443, "trojan"),
        server("e", "e.example", 8443, "hysteria"),
    };
    const std::vector<PingService::Target> expected = {
        {"a.example", 443}, {"b.example", 443}, {"c.example", 443}, {"d.example", 8443}, {"e.example", 8443},
    };
    EXPECT_EQ(ServerPing::targets(servers), expected);
    // The key is host and probed port, so a listed 8443 shows as 443 for hy2.
    EXPECT_EQ(ServerPing::key(servers[0]), "a.example:443");
}

TEST_F(AppStateTest, ConnectednessStartsAndStopsThePollersAndTheProber)
{
    // With servers listed and not connected, the prober runs even while idle.
    signInWithServers({server("a", "127.0.0.1", 9)});
    EXPECT_TRUE(state->ping().isRunning());

    struct Row
    {
        ConnectionState next;
        bool pollers;
        bool prober;
        // Whether the pollers were started or stopped again: repeats of a connectedness do nothing.
        bool pollersTouched;
    };
    // Pollers run only while connected and the prober only while not. Touching happens only when
    // connectedness flips, so preparing after idle, a second connected with other metadata, and
    // disconnecting after reconnecting all leave the poll generation alone.
    const Row rows[] = {
        {ConnectionState::preparing(), false, true, false},
        {ConnectionState::connecting(), false, true, false},
        {connected(), true, false, true},
        {ConnectionState::connected(ConnectionMetadata::make(clock.wallNow())), true, false, false},
        {ConnectionState::reconnecting("network changed"), false, true, true},
        {ConnectionState::disconnecting(), false, true, false},
        {connected(), true, false, true},
        {ConnectionState::failed(ConnectionError::serverUnreachable()), false, true, true},
    };
    int step = 0;
    for (const Row &row : rows) {
        // pollGeneration moves on each start or stop, so comparing it with this value shows
        // whether the step touched the pollers.
        const int before = state->traffic().pollGeneration();
        setConnectionState(row.next);
        EXPECT_EQ(state->connectionState(), row.next) << step;
        EXPECT_EQ(state->traffic().isRunning(), row.pollers) << step;
        EXPECT_EQ(state->activeOutbound().isRunning(), row.pollers) << step;
        EXPECT_EQ(state->ping().isRunning(), row.prober) << step;
        EXPECT_EQ(state->traffic().pollGeneration() != before, row.pollersTouched) << step;
        ++step;
    }
}

TEST_F(AppStateTest, LeavingConnectedWithoutServersLeavesTheProberAlone)
{
    makeState();
    setConnectionState(connected());
    setConnectionState(ConnectionState::disconnected());
    // With no servers there is nothing to probe, so leaving connected does not start the prober.
    EXPECT_FALSE(state->ping().isRunning());
    EXPECT_FALSE(state->traffic().isRunning());
}

TEST_F(AppStateTest, ServerLookupsFollowTheSettingTheListAndTheRecommendation)
{
    signInWithServers({server("a", "a.example"), server("b", "b.example")}, QString("b"));
    QSignalSpy selected(state.get(), &AppState::selectedServerChanged);

    // A recommendation alone does not select a server; only the preferred ID does.
    EXPECT_EQ(state->selectedServer(), std::nullopt);
    EXPECT_EQ(state->recommendedServer()->id, "b");
    EXPECT_EQ(state->property("recommendedServer").toMap().value("host"), "b.example");

    state->setPreferredServerID("a");
    EXPECT_EQ(selected.count(), 1);
    EXPECT_EQ(state->selectedServer()->host, "a.example");
    // The controller pins the chosen server's host.
    EXPECT_EQ(state->connection().preferredServerHostProvider(), std::optional<QString>("a.example"));

    // An ID missing from the list selects nothing and unpins the host. The setting still keeps the
    // stale ID.
    state->setPreferredServerID("gone");
    EXPECT_EQ(state->selectedServer(), std::nullopt);
    // With nothing selected, the property is an invalid variant rather than an empty map.
    EXPECT_FALSE(state->property("selectedServer").isValid());
    EXPECT_EQ(state->connection().preferredServerHostProvider(), std::nullopt);
    EXPECT_EQ(settings.value("preferredServerID"), QVariant("gone"));
}

TEST_F(AppStateTest, ServersReachTheViewsAsMapsWithTheirPingKey)
{
    ServerSummary hy2 = server("a", "a.example", 8443, "hy2");
    hy2.region = "sg";
    hy2.cpuPct = 12.5;
    signInWithServers({hy2});
    const QVariantList list = state->property("servers").toList();
    ASSERT_EQ(list.size(), 1);
    const QVariantMap map = list.first().toMap();
    EXPECT_EQ(map.value("id"), "a");
    EXPECT_EQ(map.value("region"), "sg");
    EXPECT_EQ(map.value("cpuPct").toDouble(), 12.5);
    // An unset figure is left out of the map instead of being written as zero.
    EXPECT_FALSE(map.value("memPct").isValid());
    EXPECT_EQ(map.value("healthStatus"), "unknown");
    // The key follows the probe rule, so hy2 on 8443 reads as port 443.
    EXPECT_EQ(map.value("pingKey"), "a.example:443");
}

TEST_F(AppStateTest, TheStorageWarningIsMirroredAndDismissedInBothPlaces)
{
    // Session loads fail from the start, which gives the made state a storage error to report.
    store->failLoads();
    makeState();
    EXPECT_TRUE(state->sessionStorageErrorMessage().has_value());
    EXPECT_EQ(state->sessionStorageErrorMessage(), state->env().session()->storageErrorMessage());

    // Dismissing once clears both the state's copy and the session's.
    state->dismissStorageWarning();
    EXPECT_EQ(state->sessionStorageErrorMessage(), std::nullopt);
    EXPECT_EQ(state->env().session()->storageErrorMessage(), std::nullopt);
}

TEST_F(AppStateTest, ALateCloseOfAPopUpLeavesANewerOneOpen)
{
    makeState();
    // Set by name, as the views do, and read back as the enum.
    state->setProperty("activeDashboardModal", "logs");
    EXPECT_EQ(state->activeDashboardModal(), DashboardModal::logs);
    state->setActiveDashboardModal(DashboardModal::servers);
    // A close naming a pop-up that is no longer open is ignored.
    state->clearDashboardModal("logs");
    EXPECT_EQ(state->activeDashboardModal(), DashboardModal::servers);
    state->clearDashboardModal("servers");
    EXPECT_EQ(state->activeDashboardModal(), std::nullopt);
    // With no pop-up, the property reads as an empty string.
    EXPECT_EQ(state->property("activeDashboardModal").toString(), "");
}

class AppStateActiveOutboundTest : public AppStateTest
{
protected:
    void SetUp() override
    {
        AppStateTest::SetUp();
        // The fake engine must be running before any test builds a state that points at it.
        ASSERT_TRUE(engine.start(0));
    }
    void TearDown() override
    {
        // Tears down in the reverse order of SetUp, with the engine stopped last.
        AppStateTest::TearDown();
        engine.stop();
    }

    void signInConnected(const QList<ServerSummary> &servers)
    {
        storeSession();
        AppState::Services services = fakeServices();
        // Points the state's engine API at the fake engine, which is what the active-outbound
        // poller asks.
        services.engineAPIBase = QString::fromStdString(engine.baseURL());
        makeState(true, std::move(services));
        api->serverLists.answer = [servers] { return ServerListResponse{servers, std::nullopt}; };
        auto done = track(state->refreshServers(false, state->sessionGeneration()));
        ASSERT_TRUE(stepUntil([&] { return done->done(); }));
        // Being connected starts the outbound poller.
        setConnectionState(connected());
    }

    // The poller asks every 3 s of virtual time; the fake engine answers in real time.
    bool nextPollNames(const QString &tag)
    {
        clock.advance(3s);
        return waitUntil([&] { return state->activeOutbound().currentTag() == tag; });
    }

    void writeConfig(const QByteArray &json)
    {
        state->env().configService().writer().write(json);
        // settle lets the state pick up the written configuration before the test checks it.
        settle();
    }

    FakeEngineAPI engine;
};

TEST_F(AppStateActiveOutboundTest, NamesTheListedServerThatTheCurrentOutboundUses)
{
    // Set before the connection: its first poll may be answered before anything below runs.
    engine.setNow("node-b");
    signInConnected({server("a", "a.example"), server("b", "b.example")});
    QSignalSpy changed(state.get(), &AppState::activeOutboundServerChanged);
    // A non-text tag is skipped, and of the two "node-b" entries the one with b.example is taken.
    // That entry comes first, and the check below expects server b.
    writeConfig(R"({"outbounds":[{"type":"selector","tag":"auto"},{"tag":7,"server":"x.example"},
                   {"tag":"node-b","server":"b.example"},{"tag":"node-b","server":"a.example"},
                   {"tag":"node-x","server":"x.example"},{"tag":"node-n","server":5}]})");

    ASSERT_TRUE(waitUntil([&] { return state->activeOutbound().currentTag() == QString("node-b"); }));
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(state->activeOutboundServer()->id, "b");

    struct Row
    {
        const char *tag;
        bool found;
    };
    // A selector without "server", a host nobody lists, a "server" that is not text, no such tag.
    for (const Row &row :
         {Row{"auto", false}, Row{"node-x", false}, Row{"node-n", false}, Row{"none", false}}) {
        engine.setNow(row.tag);
        ASSERT_TRUE(nextPollNames(row.tag));
        EXPECT_EQ(state->activeOutboundServer().has_value(), row.found) << row.tag;
    }
}

TEST_F(AppStateActiveOutboundTest, FollowsEveryWriteAndDeletionOfTheCachedConfiguration)
{
    engine.setNow("node");
    signInConnected({server("a", "a.example"), server("b", "b.example")});
    writeConfig(R"({"outbounds":[{"tag":"node","server":"a.example"}]})");
    ASSERT_TRUE(waitUntil([&] { return state->activeOutbound().currentTag().has_value(); }));
    EXPECT_EQ(state->activeOutboundServer()->id, "a");

    QSignalSpy changed(state.get(), &AppState::activeOutboundServerChanged);
    writeConfig(R"({"outbounds":[{"tag":"node","server":"b.example"}]})");
    // Each configuration write re-resolves the outbound and emits exactly once here.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(state->activeOutboundServer()->id, "b");

    // Not a configuration at all: nothing to name.
    writeConfig("[1,2]");
    EXPECT_EQ(state->activeOutboundServer(), std::nullopt);
    writeConfig(R"({"outbounds":[{"tag":"node","server":"a.example"}]})");
    EXPECT_EQ(state->activeOutboundServer()->id, "a");

    state->env().configService().writer().deleteAll();
    settle();
    // After deleteAll there is no configuration, so no server is named.
    EXPECT_EQ(state->activeOutboundServer(), std::nullopt);
}
