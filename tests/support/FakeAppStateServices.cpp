/*
 * Assembles AppState::Services from the test's clock, settings store, tunnel system and login-item
 * service, filling the network path and power sources with fakes.
 */
#include "support/FakeAppStateServices.h"

#include "support/FakePathSource.h"
#include "support/FakePowerSource.h"

AppState::Services fakeAppStateServices(Clock &clock, SettingsStore &settings, TunnelSystem &tunnels,
                                        std::shared_ptr<LoginItemService> loginItems)
{
    AppState::Services services;
    // Clock, settings and tunnels are kept by pointer, so the caller must keep them alive as long
    // as the services.
    services.clock = &clock;
    services.settings = &settings;
    services.tunnelSystem = &tunnels;
    services.pathSource = std::make_unique<FakePathSource>();
    services.powerSource = std::make_shared<FakePowerSource>();
    // A fixed loopback address; a caller that runs a fake engine replaces it.
    services.engineAPIBase = QStringLiteral("http://127.0.0.1:9");
    services.loginItems = std::move(loginItems);
    return services;
}
