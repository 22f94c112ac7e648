#include "Platform/PathSource.h"

#include <gtest/gtest.h>

namespace {

using Type = NetworkPath::InterfaceType;

InterfaceSnapshot iface(const char *name, Type type, QStringList addresses, bool running = true)
{
    return {QString::fromLatin1(name), type, running, std::move(addresses)};
}

const QString tunnel = QStringLiteral("quorvane0");

QList<InterfaceSnapshot> physical()
{
    return {iface("lo", Type::loopback, {QStringLiteral("127.0.0.1")}),
            iface("wlan0", Type::wifi, {QStringLiteral("192.0.2.10")}),
            iface("eth0", Type::wiredEthernet, {}, false)};
}

} // namespace

TEST(PathChangeFilter, FirstStateIsAlwaysDeliveredWithTheMediumFirst)
{
    PathChangeFilter filter({tunnel});
    auto interfaces = physical();
    interfaces.append(iface("eth1", Type::wiredEthernet, {QStringLiteral("198.51.100.4")}));
    const auto path = filter.accept(true, Type::wiredEthernet, interfaces);
    ASSERT_TRUE(path);
    EXPECT_EQ(path->status, NetworkPath::Status::satisfied);
    // Loopback and interfaces that are down or without an address are not part of the way out.
    EXPECT_EQ(path->interfaceTypes, (QList<Type>{Type::wiredEthernet, Type::wifi}));
}

TEST(PathChangeFilter, ChangesOfOnlyOurTunnelAreIgnored)
{
    PathChangeFilter filter({tunnel});
    ASSERT_TRUE(filter.accept(true, Type::wifi, physical()));

    // The tunnel comes up: the system now names an unknown medium, and a new device appears.
    auto withTunnel = physical();
    withTunnel.append(iface("quorvane0", Type::other, {QStringLiteral("172.19.0.1")}));
    EXPECT_FALSE(filter.accept(true, Type::other, withTunnel));
    // Its address changes, then it goes away again; the order of the system's list does not matter.
    withTunnel.last().addresses = {QStringLiteral("172.19.0.2"), QStringLiteral("fdfe::1")};
    std::reverse(withTunnel.begin(), withTunnel.end());
    EXPECT_FALSE(filter.accept(true, Type::other, withTunnel));
    EXPECT_FALSE(filter.accept(true, Type::wifi, physical()));
}

TEST(PathChangeFilter, ChangesOfTheWayOutAreDelivered)
{
    PathChangeFilter filter({tunnel});
    ASSERT_TRUE(filter.accept(true, Type::wifi, physical()));

    auto newAddress = physical();
    newAddress[1].addresses = {QStringLiteral("192.0.2.77")};
    EXPECT_TRUE(filter.accept(true, Type::wifi, newAddress));

    const auto lost = filter.accept(false, std::nullopt, newAddress);
    ASSERT_TRUE(lost);
    EXPECT_EQ(lost->status, NetworkPath::Status::unsatisfied);

    auto wired = newAddress;
    wired[2] = iface("eth0", Type::wiredEthernet, {QStringLiteral("203.0.113.9")});
    const auto back = filter.accept(true, Type::wiredEthernet, wired);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->interfaceTypes, (QList<Type>{Type::wiredEthernet, Type::wifi}));
}

// With Wi-Fi and Ethernet both up, only the medium or the primary connection tells that the way out moved.
TEST(PathChangeFilter, AMoveOfTheMediumOrThePrimaryConnectionIsDelivered)
{
    PathChangeFilter filter({tunnel});
    auto both = physical();
    both[2] = iface("eth0", Type::wiredEthernet, {QStringLiteral("203.0.113.9")});
    ASSERT_TRUE(filter.accept(true, Type::wifi, both));
    // The primary connection only becoming known is no move.
    EXPECT_FALSE(filter.accept(true, Type::wifi, both, QStringLiteral("/ac/1")));

    const auto wired = filter.accept(true, Type::wiredEthernet, both, QStringLiteral("/ac/2"));
    ASSERT_TRUE(wired);
    EXPECT_EQ(wired->interfaceTypes, (QList<Type>{Type::wiredEthernet, Type::wifi}));
    EXPECT_FALSE(filter.accept(true, Type::wiredEthernet, both, QStringLiteral("/ac/2")));

    // Another network over the same medium and devices.
    EXPECT_TRUE(filter.accept(true, Type::wiredEthernet, both, QStringLiteral("/ac/3")));
    // Our tunnel makes the medium unknown, and the caller keeps the primary connection outside it.
    EXPECT_FALSE(filter.accept(true, Type::other, both, QStringLiteral("/ac/3")));
    EXPECT_FALSE(filter.accept(true, Type::wiredEthernet, both, QStringLiteral("/ac/3")));
    // A medium move while the tunnel still hides the medium is seen once the medium is known again.
    EXPECT_FALSE(filter.accept(true, Type::other, both));
    EXPECT_TRUE(filter.accept(true, Type::wifi, both));
}

TEST(PathChangeFilter, AMachineWithOnlyLoopbackUsesLoopback)
{
    PathChangeFilter filter({tunnel});
    const auto path =
        filter.accept(true, std::nullopt, {iface("lo", Type::loopback, {QStringLiteral("::1")})});
    ASSERT_TRUE(path);
    EXPECT_EQ(path->interfaceTypes, QList<Type>{Type::loopback});
}

TEST(SystemPathSource, DeliversTheCurrentPathOnStart)
{
    SystemPathSource source;
    int delivered = 0;
    source.start([&](const NetworkPath &) { ++delivered; });
    EXPECT_EQ(delivered, 1);
}
