/*
 * Tests the tunnel system through a fake driven by a virtual clock. Profiles are added as stored,
 * loaded through tasks that finish when the clock advances, and given statuses directly. One test
 * checks that every loaded session of a profile already holds a new status before any change
 * signal fires. The others check that removing a profile stops its tunnel only after the removal
 * succeeds.
 */
#include "support/AsyncTest.h"
#include "support/FakeTunnelSystem.h"
#include "support/VirtualClock.h"

#include <gtest/gtest.h>

TEST(TunnelSystem, StatusIsCachedInEverySessionOfTheProfileBeforeAnyAnnouncement)
{
    VirtualClock clock;
    FakeTunnelSystem system(clock);
    const QString id = system.addStoredProfile({{}, QStringLiteral("a"), true, TunnelProviderProtocol{}});
    system.addStoredProfile({{}, QStringLiteral("b"), true, TunnelProviderProtocol{}});
    auto first = track(system.loadAllProfiles());
    auto second = track(system.loadAllProfiles());
    // Advancing by zero seconds runs the load tasks that are already due, so both lists are
    // filled.
    clock.advance(std::chrono::seconds(0));
    const TunnelProfileList a = first->get();
    TunnelProfileList b = second->get();

    std::vector<std::pair<TunnelSession *, std::vector<TunnelStatus>>> heard;
    const auto listening =
        QObject::connect(&system, &TunnelSystem::statusDidChange, &system, [&](TunnelSession *session) {
            // Each handler reads the statuses of both sessions, so a session still waiting for its
            // update at the first signal would show a stale value here.
            heard.push_back({session, {a[0]->connection()->status(), b[0]->connection()->status()}});
        });
    system.setStatus(id, TunnelStatus::connecting);

    // One signal per loaded session of the profile: two loads gave two sessions.
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_NE(heard[0].first, heard[1].first);
    for (const auto &[session, statuses] : heard) {
        EXPECT_TRUE(session == a[0]->connection() || session == b[0]->connection());
        EXPECT_EQ(statuses, (std::vector<TunnelStatus>{TunnelStatus::connecting, TunnelStatus::connecting}));
    }
    // The second loaded profile has another id, so setStatus leaves it at disconnected.
    EXPECT_EQ(a[1]->connection()->status(), TunnelStatus::disconnected);

    // A dropped profile's session hears nothing more; a later load starts from the last status.
    QObject::disconnect(listening);
    std::vector<TunnelSession *> later;
    QObject::connect(&system, &TunnelSystem::statusDidChange, &system,
                     [&](TunnelSession *session) { later.push_back(session); });
    const TunnelSession *gone = b[0]->connection();
    // Both the list and the task holding it are dropped, so nothing keeps the second load's
    // session alive.
    b.clear();
    second.reset();
    system.setStatus(id, TunnelStatus::connected);
    EXPECT_EQ(later, std::vector<TunnelSession *>{a[0]->connection()});
    EXPECT_NE(later.front(), gone);
    auto third = track(system.loadAllProfiles());
    // A later load of the same profile starts at connected, so the last status is kept by the
    // system, not by the sessions.
    clock.advance(std::chrono::seconds(0));
    EXPECT_EQ(third->get()[0]->connection()->status(), TunnelStatus::connected);
}

TEST(TunnelSystem, RemovingAProfileTakesItsTunnelDownUnlessItIsAlreadyDown)
{
    const struct
    {
        TunnelStatus before;
        bool stops;
    } cases[] = {
        {TunnelStatus::connected, true},     {TunnelStatus::connecting, true},
        {TunnelStatus::reasserting, true},   {TunnelStatus::disconnecting, true},
        {TunnelStatus::disconnected, false}, {TunnelStatus::invalid, false},
    };
    for (const auto &c : cases) {
        // Tags each failure with the numeric status so the loop's cases can be told apart.
        SCOPED_TRACE(static_cast<int>(c.before));
        VirtualClock clock;
        FakeTunnelSystem system(clock);
        const QString id = system.addStoredProfile({{}, QStringLiteral("a"), true, TunnelProviderProtocol{}});
        const TunnelProfileList loaded = runTask(system.loadAllProfiles()).get();
        system.setStatus(id, c.before);
        // Calls made during setup are cleared, so only the removal's calls are compared.
        system.clearCalls();

        ASSERT_TRUE(runTask(system.removeProfile(loaded[0])).value);

        // The stop follows the removal, so a removal that fails leaves the tunnel alone (below).
        EXPECT_EQ(system.calls(),
                  (c.stops ? QStringList{"remove " + id, "stop " + id} : QStringList{"remove " + id}));
        // One second lets the stop finish, so the status can settle at disconnected.
        clock.advance(std::chrono::seconds(1));
        if (c.stops) {
            EXPECT_EQ(system.statusOf(id), TunnelStatus::disconnected);
        }
    }
}

TEST(TunnelSystem, FailedRemovalLeavesTheTunnelRunning)
{
    VirtualClock clock;
    FakeTunnelSystem system(clock);
    const QString id = system.addStoredProfile({{}, QStringLiteral("a"), true, TunnelProviderProtocol{}});
    const TunnelProfileList loaded = runTask(system.loadAllProfiles()).get();
    system.setStatus(id, TunnelStatus::connected);
    system.failNext(FakeTunnelSystem::Operation::remove,
                    TunnelError(TunnelError::vpnErrorDomain, TunnelError::configurationReadWriteFailed,
                                QStringLiteral("cannot write")));

    EXPECT_TRUE(runTask(system.removeProfile(loaded[0])).threw<TunnelError>());

    EXPECT_EQ(system.count("stop " + id), 0);
    EXPECT_EQ(loaded[0]->connection()->status(), TunnelStatus::connected);
}
