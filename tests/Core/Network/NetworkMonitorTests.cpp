/*
 * Tests NetworkMonitor fed by FakePathSource, whose shared State can outlive the monitor. The
 * fixture records each pathChanged together with the monitor's reachability at that moment and
 * whether it ran on the main thread, and counts reachabilityChanged. The tests check several
 * rules: start runs the source once, and paths from another thread arrive on the main thread in
 * order with reachability already updated. Equal paths are all published, requiresConnection is
 * offline, and a destroyed monitor releases the source. interfaceLabel picks the first present of
 * wifi, ethernet, cellular and loopback, else other.
 */
#include "Core/Network/NetworkMonitor.h"
#include "support/AsyncTest.h"
#include "support/FakePathSource.h"
#include "support/VirtualClock.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using Status = NetworkPath::Status;
using Type = NetworkPath::InterfaceType;

struct Received
{
    NetworkPath path;
    NetworkReachability reachabilityAtSend;
    bool onMainThread = false;
};

struct MonitorFixture : ::testing::Test
{
    MonitorFixture()
    {
        auto fake = std::make_unique<FakePathSource>();
        // The state is taken before the source moves into the monitor. The test keeps it for
        // delivering paths and for reading startCount after the monitor owns the source.
        source = fake->state();
        monitor = std::make_unique<NetworkMonitor>(std::move(fake));
        QObject::connect(monitor.get(), &NetworkMonitor::reachabilityChanged,
                         [this] { ++reachabilityNotices; });
        QObject::connect(monitor.get(), &NetworkMonitor::pathChanged, [this](const NetworkPath &path) {
            // Reachability is read inside the handler, so the record shows whether it was updated
            // before the path was emitted.
            received.push_back({path, monitor->reachability(),
                                QThread::currentThread() == QCoreApplication::instance()->thread()});
        });
    }

    std::shared_ptr<FakePathSource::State> source;
    std::unique_ptr<NetworkMonitor> monitor;
    std::vector<Received> received;
    int reachabilityNotices = 0;
};

} // namespace

TEST_F(MonitorFixture, StartsTheSystemMonitorOnceAndBeginsOffline)
{
    EXPECT_EQ(monitor->reachability(), NetworkReachability::offline());
    monitor->start();
    monitor->start();
    EXPECT_EQ(source->startCount, 1);
}

TEST_F(MonitorFixture, PathsFromAnotherThreadArriveOnTheMainThreadInOrder)
{
    monitor->start();
    // Delivers three paths from a thread other than the main one.
    std::thread systemQueue([this] {
        FakePathSource::deliver(source, FakePathSource::path(Status::satisfied, {Type::wiredEthernet}));
        FakePathSource::deliver(source, FakePathSource::path(Status::unsatisfied, {}));
        FakePathSource::deliver(source, FakePathSource::path(Status::satisfied, {Type::wifi}));
    });
    systemQueue.join();
    // After join the paths are queued but not applied, because the main thread has not run any
    // events yet.
    EXPECT_TRUE(received.empty()) << "nothing may change before the main thread runs";

    ASSERT_TRUE(waitUntil([this] { return received.size() == 3; }));
    EXPECT_EQ(reachabilityNotices, 3);
    for (const auto &r : received) {
        EXPECT_TRUE(r.onMainThread);
    }
    // Reachability is set before the path is sent.
    EXPECT_EQ(received[0].reachabilityAtSend, NetworkReachability::online(QStringLiteral("ethernet")));
    EXPECT_EQ(received[1].path.status, Status::unsatisfied);
    EXPECT_EQ(received[1].reachabilityAtSend, NetworkReachability::offline());
    EXPECT_EQ(received[2].reachabilityAtSend, NetworkReachability::online(QStringLiteral("wifi")));
    EXPECT_EQ(monitor->reachability(), NetworkReachability::online(QStringLiteral("wifi")));
}

TEST_F(MonitorFixture, EqualPathsAreAllPublishedAndRequiresConnectionIsOffline)
{
    monitor->start();
    const auto same = FakePathSource::path(Status::satisfied, {Type::wifi});
    FakePathSource::deliver(source, same);
    FakePathSource::deliver(source, same);
    // Cellular that still requires a connection ends as offline.
    FakePathSource::deliver(source, FakePathSource::path(Status::requiresConnection, {Type::cellular}));
    VirtualClock::drain();
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(reachabilityNotices, 3);
    EXPECT_EQ(received[0].path, received[1].path);
    EXPECT_EQ(monitor->reachability(), NetworkReachability::offline());
}

TEST_F(MonitorFixture, APathArrivingAfterTheMonitorIsGoneDoesNothing)
{
    monitor->start();
    FakePathSource::deliver(source, FakePathSource::path(Status::satisfied, {Type::wifi}));
    // The monitor is destroyed before its queued delivery runs, so drain finds nothing to record.
    // A later deliver returns false.
    monitor.reset();
    VirtualClock::drain();
    EXPECT_TRUE(received.empty());
    EXPECT_FALSE(FakePathSource::deliver(source, FakePathSource::path(Status::satisfied, {})))
        << "releasing the monitor releases the system monitor";
}

TEST(NetworkMonitorLabel, FirstMatchInWifiEthernetCellularLoopbackOrder)
{
    // The label depends on the fixed preference order, not on list order: ethernet listed before
    // wifi still gives wifi.
    const struct
    {
        QList<Type> types;
        const char *label;
    } cases[] = {
        {{Type::wiredEthernet, Type::wifi}, "wifi"},
        {{Type::cellular, Type::wiredEthernet}, "ethernet"},
        {{Type::loopback, Type::cellular}, "cellular"},
        {{Type::other, Type::loopback}, "loopback"},
        {{Type::other}, "other"},
        {{}, "other"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(NetworkMonitor::interfaceLabel(FakePathSource::path(Status::satisfied, c.types)),
                  QString::fromLatin1(c.label));
    }
}
