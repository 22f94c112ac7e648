#include "Platform/PowerSource.h"
#include "support/AsyncTest.h"

#include <QDBusMessage>

#include <gtest/gtest.h>

#include <vector>

// Runs only on a private session bus (tests/bus/power.cmake), where the test may own logind's name.
TEST(LogindPowerSourceBus, PrepareForSleepBecomesSleepAndWake)
{
    if (qEnvironmentVariableIsEmpty("QV_PRIVATE_SESSION_BUS")) {
        GTEST_SKIP() << "needs a private session bus";
    }
    auto logind = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-logind"));
    ASSERT_TRUE(logind.isConnected());
    ASSERT_TRUE(logind.registerService(QStringLiteral("org.freedesktop.login1")));

    LogindPowerSource source(QDBusConnection::sessionBus());
    ASSERT_TRUE(source.isListening());
    std::vector<std::string> events;
    source.addObserver(PowerSource::Event::willSleep, [&] { events.push_back("sleep"); });
    const auto wakeToken = source.addObserver(PowerSource::Event::didWake, [&] { events.push_back("wake"); });

    const auto send = [&](bool start) {
        auto signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                 QStringLiteral("org.freedesktop.login1.Manager"),
                                                 QStringLiteral("PrepareForSleep"));
        signal << start;
        ASSERT_TRUE(logind.send(signal));
    };
    // One signal at a time: the two connections' messages may reach the bus daemon's router in either
    // order when sent back to back, and this test is about what each signal means, not bus ordering.
    send(true);
    ASSERT_TRUE(waitUntil([&] { return events.size() == 1; }));
    send(false);
    ASSERT_TRUE(waitUntil([&] { return events.size() == 2; }));
    EXPECT_EQ(events, (std::vector<std::string>{"sleep", "wake"}));

    source.removeObserver(wakeToken);
    send(false);
    send(true);
    ASSERT_TRUE(waitUntil([&] { return events.size() == 3; }));
    EXPECT_EQ(events.back(), "sleep");

    QDBusConnection::disconnectFromBus(QStringLiteral("fake-logind"));
}
