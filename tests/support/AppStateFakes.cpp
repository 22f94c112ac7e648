/*
 * Builds the services an application state needs on top of the caller's clock, settings and tunnel
 * fakes, and seeds a keychain so that the next state starts signed in.
 */
#include "support/AppStateFakes.h"

#include "App/AppEnvironment.h"
#include "App/Demo/DemoLatency.h"
#include "Core/Security/KeychainStoring.h"
#include "support/FakePathSource.h"
#include "support/FakePowerSource.h"

namespace AppStateFakes {

AppState::Services services(Clock &clock, SettingsStore &settings, TunnelSystem &tunnels,
                            std::shared_ptr<LoginItemService> loginItems)
{
    AppState::Services services;
    services.clock = &clock;
    services.settings = &settings;
    services.tunnelSystem = &tunnels;
    services.pathSource = std::make_unique<FakePathSource>();
    services.powerSource = std::make_shared<FakePowerSource>();
    // A loopback address, so engine requests stay on this machine and fail instead of reaching a
    // real engine.
    services.engineAPIBase = QStringLiteral("http://127.0.0.1:9");
    // The servers' hosts are never looked up: the demo's simulated latency stands in for the prober's.
    services.prober = DemoLatency().prober();
    services.loginItems = std::move(loginItems);
    return services;
}

void storeSession(KeychainStoring &keychain)
{
    // The -0 serial keeps these stored tokens apart from ACCESS-1 and the later tokens that
    // ControlledAPIClient hands out.
    keychain.saveString(QStringLiteral("ACCESS-0"), AppEnvironment::keychainService,
                        QStringLiteral("auth.access_token"));
    keychain.saveString(QStringLiteral("REFRESH-0"), AppEnvironment::keychainService,
                        QStringLiteral("auth.refresh_token"));
}

} // namespace AppStateFakes
