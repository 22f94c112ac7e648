/*
 * Provides a Google Test fixture that builds an application state over fakes and drives it on a
 * virtual clock. SetUp resets process-wide info and the languages, and creates the secret store
 * and the controlled client. Tests then call storeSession if they want a signed-in start, call
 * makeState, and move time with settle, step or stepUntil. TearDown abandons pending calls,
 * cancels any connect and runs time before it destroys the state and resets globals. Helpers build
 * sample servers and subscriptions, force connection states and read the connection's log.
 */
#pragma once

#include "App/AppEnvironment.h"
#include "App/AppState.h"
#include "Core/Tunnel/ConnectionControllerHarness.h"
#include "Core/Utilities/FilePaths.h"
#include "Platform/InfoDictionary.h"
#include "Platform/SettingsStore.h"
#include "Platform/SystemInfo.h"
#include "support/AppStateFakes.h"
#include "support/AsyncTest.h"
#include "support/ControlledAPIClient.h"
#include "support/FailingKeychainStore.h"
#include "support/FakeAppState.h"
#include "support/FakeLoginItemService.h"
#include "support/FakePathSource.h"
#include "support/FakePowerSource.h"
#include "support/FakeTunnelSystem.h"
#include "support/LogLines.h"
#include "support/VirtualClock.h"
#include "support/VirtualTime.h"

#include "support/FixedLanguages.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

// An application state on virtual time over the controlled service, the fake tunnel system, an in-memory
// secret store and settings, a fake login item, and a URL opener and quit action that only record.
class AppStateFixture : public ::testing::Test
{
protected:
    using Kind = ConnectionState::Kind;

    // Tests may replace store and api with fresh objects before makeState; the state takes
    // whatever they point at when it is built.
    void SetUp() override
    {
        InfoDictionary::reset();
        systemLanguages.languages = {QStringLiteral("en-US")};
        store = std::make_shared<FailingKeychainStore>();
        api = std::make_shared<ControlledAPIClient>();
    }

    void TearDown() override
    {
        // Pending calls are abandoned first, so no outcome is left waiting. Then a running connect
        // is cancelled and 15s of virtual time lets it wind down while the state still exists.
        // After the state is destroyed, one more second runs before the globals are reset.
        api->abandonPending();
        if (state) {
            state->connection().cancelConnect();
            step(15s);
        }
        state.reset();
        step(1s);
        SystemInfo::setCurrent(nullptr);
        InfoDictionary::reset();
    }

    // The fakes the state is built over, on this fixture's clock, settings and tunnel system.
    AppState::Services fakeServices()
    {
        AppState::Services services = AppStateFakes::services(clock, settings, tunnels, loginItems);
        // Records each URL and answers with openSucceeds, so a test can make opening fail by
        // clearing that flag.
        services.openURL = [this](const QUrl &url) {
            opened << url;
            return openSucceeds;
        };
        // Captures the connection kind at the moment of quitting; this reads state, so it must
        // only run while a state exists.
        services.quit = [this] {
            ++quitCount;
            kindAtQuit = state->connection().state().kind();
        };
        return services;
    }

    // Builds the state; a stored session makes it start signed in.
    void makeState(bool simulatedConnection = true, std::optional<AppState::Services> services = std::nullopt)
    {
        // The state owns the environment, while store, api and settings stay shared with the
        // fixture, so tests keep reaching them after construction.
        auto env = std::make_unique<AppEnvironment>(store, nullptr, api, nullptr, std::nullopt,
                                                    simulatedConnection, settings);
        // Passed services replace the fakes whole, so a caller that supplies its own does not get
        // the recording openURL and quit.
        state = std::make_unique<AppState>(std::move(env), services ? std::move(*services) : fakeServices());
    }

    void storeSession() { AppStateFakes::storeSession(*store); }

    // Signed in through the state itself.
    void signIn()
    {
        // Preset sign-in and refresh answers let the login finish by running time alone. A failed
        // ASSERT here returns only from this helper, not from the test.
        api->answerSignInAndRefresh();
        auto done = track(state->login(QStringLiteral("ada@example.com"), QStringLiteral("secret")));
        ASSERT_TRUE(stepUntil([&] { return done->done(); }));
        ASSERT_TRUE(state->isLoggedIn());
    }

    static ServerSummary server(const QString &id, const QString &host, qint64 port = 8443,
                                const QString &protocolKind = QStringLiteral("trojan"))
    {
        return FakeAppState::server(id, id, host, protocolKind, port);
    }

    static SubscriptionStatus subscription(const QString &plan = QStringLiteral("pro"))
    {
        SubscriptionStatus s;
        s.active = true;
        s.planName = plan;
        // A fixed expiry, so two subscriptions built with the same plan compare equal.
        s.expiresAt = ServiceTime(std::chrono::seconds(1'900'000'000));
        return s;
    }

    void setConnectionState(const ConnectionState &next)
    {
        // Sets the connection state through the test access class instead of by connecting.
        ConnectionControllerTestAccess::setState(state->connection(), next);
    }

    static void settle() { VirtualTime::settle(); }
    void step(Clock::Duration d) { VirtualTime::step(clock, d); }
    // Gives up after 60s of virtual time unless a limit is given; callers wrap it in ASSERT_TRUE
    // to fail when pred never held.
    bool stepUntil(const std::function<bool()> &pred, Clock::Duration limit = 60s)
    {
        return VirtualTime::stepUntil(clock, pred, limit);
    }

    // This helper and the ones below read the state's connection or environment, so they need a
    // built state.
    std::vector<std::string> logged() const { return logLines(state->connection().logStore()); }

    // The log lines that contain fragment.
    std::vector<std::string> loggedMatching(const std::string &fragment) const
    {
        // A plain, case-sensitive substring match; an empty fragment matches every line.
        std::vector<std::string> out;
        for (const std::string &line : logged()) {
            if (line.find(fragment) != std::string::npos) {
                out.push_back(line);
            }
        }
        return out;
    }

    QString configPath() const { return state->env().configService().writer().currentURL(); }

    // Members are built in this order and destroyed in reverse. The data home, clock and settings
    // come before the fakes that use them, and tunnels takes the clock. state is last, so it is
    // destroyed before everything it was built over.
    ScopedDataHome dataHome;
    VirtualClock clock;
    FixedLanguages systemLanguages;
    InMemorySettingsStore settings;
    std::shared_ptr<FailingKeychainStore> store;
    std::shared_ptr<ControlledAPIClient> api;
    FakeTunnelSystem tunnels{clock};
    std::shared_ptr<FakeLoginItemService> loginItems = std::make_shared<FakeLoginItemService>();
    QList<QUrl> opened;
    bool openSucceeds = true;
    int quitCount = 0;
    std::optional<ConnectionState::Kind> kindAtQuit;
    std::unique_ptr<AppState> state;
};
