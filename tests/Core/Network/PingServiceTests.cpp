#include "Core/Network/PingService.h"
#include "support/AsyncTest.h"
#include "support/VirtualClock.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <set>

using namespace std::chrono_literals;

namespace {

// Loopback endpoints that accept, refuse, or never answer a connection attempt.
class Endpoint
{
public:
    enum class Kind { accepting, refusing, silent };

    explicit Endpoint(Kind kind)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        if (kind == Kind::accepting) {
            ::listen(m_fd, 64);
        } else if (kind == Kind::silent) {
            // A full accept queue: the kernel drops every further handshake, so attempts just wait.
            ::listen(m_fd, 0);
            m_filler = ::socket(AF_INET, SOCK_STREAM, 0);
            ::connect(m_filler, reinterpret_cast<sockaddr *>(&address), sizeof address);
        }
        // Refusing: bound but not listening, so the kernel answers with a reset.
    }
    ~Endpoint()
    {
        if (m_filler >= 0) {
            ::close(m_filler);
        }
        ::close(m_fd);
    }
    Endpoint(const Endpoint &) = delete;
    Endpoint &operator=(const Endpoint &) = delete;

    int port() const { return m_port; }
    PingService::Target target() const { return {QStringLiteral("127.0.0.1"), m_port}; }
    QString key() const { return PingService::key(QStringLiteral("127.0.0.1"), m_port); }

private:
    int m_fd = -1;
    int m_filler = -1;
    int m_port = 0;
};

// Inodes of the sockets this process holds open.
std::set<quint64> ownSockets()
{
    std::set<quint64> inodes;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = QFile::symLinkTarget(fds.filePath(fd));
        const int open = target.indexOf(QLatin1String("socket:["));
        if (open >= 0) {
            inodes.insert(target.mid(open + 8).chopped(1).toULongLong());
        }
    }
    return inodes;
}

// Inodes of the connection attempts in /proc/net/tcp still waiting for an answer from any of ports.
std::set<quint64> waitingConnects(const std::set<int> &ports)
{
    std::set<quint64> inodes;
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly)) {
        return inodes;
    }
    table.readLine();
    while (!table.atEnd()) {
        const QList<QByteArray> fields = table.readLine().simplified().split(' ');
        // fields: sl, local, remote, state, queues, timer, retransmits, uid, timeout, inode; SYN_SENT is 02.
        if (fields.size() > 9 && fields[3] == "02" &&
            ports.count(fields[2].split(':').value(1).toInt(nullptr, 16)) > 0) {
            inodes.insert(fields[9].toULongLong());
        }
    }
    return inodes;
}

// Connection attempts that the code under test opened and that still wait for an answer from any of
// ports. Only this process's sockets opened after `before` was taken count: other programs on the
// machine, or an attempt left from an earlier test whose listener's port was handed out again, may
// be waiting for the same port. The table is read a few times and the attempts seen are united,
// because the kernel does not list it in one piece: while other sockets come and go, one reading can
// miss an entry or show it twice.
int pendingConnects(const std::set<int> &ports, const std::set<quint64> &before)
{
    std::set<quint64> seen;
    for (int reading = 0; reading < 3; ++reading) {
        seen.merge(waitingConnects(ports));
    }
    const std::set<quint64> own = ownSockets();
    return static_cast<int>(std::count_if(seen.begin(), seen.end(), [&](quint64 inode) {
        return own.count(inode) > 0 && before.count(inode) == 0;
    }));
}

class PingServiceTest : public ::testing::Test
{
protected:
    // Real events until the service has published n batches.
    bool waitForBatches(QSignalSpy &spy, int n)
    {
        const bool done = waitUntil([&] { return spy.count() >= n; });
        VirtualClock::drain();
        return done;
    }

    int pendingConnects(const std::set<int> &ports) const { return ::pendingConnects(ports, socketsBefore); }

    // Ends the service's loop and lets it unwind while the clock still exists.
    void TearDown() override
    {
        owned.reset();
        VirtualClock::drain();
    }

    const std::set<quint64> socketsBefore = ownSockets();
    VirtualClock clock;
    std::optional<PingService> owned{std::in_place, clock};
    PingService &service = *owned;
};

} // namespace

TEST_F(PingServiceTest, OneBatchRecordsEveryOutcomeAtOnce)
{
    const Endpoint open(Endpoint::Kind::accepting);
    const Endpoint closed(Endpoint::Kind::refusing);
    const Endpoint silent(Endpoint::Kind::silent);
    QSignalSpy changed(&service, &PingService::samplesChanged);

    service.start({open.target(),
                   closed.target(),
                   silent.target(),
                   {QStringLiteral("127.0.0.1"), 0},
                   {QStringLiteral("127.0.0.1"), 70000},
                   {QStringLiteral("127.0.0.1"), -1}},
                  30.0);
    // Everything but the silent endpoint finishes on real events; the batch waits for it.
    ASSERT_TRUE(waitUntil([&] { return pendingConnects({silent.port()}) == 1; }));
    VirtualClock::drain();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(service.samples().empty());

    clock.advance(2s);
    ASSERT_TRUE(waitForBatches(changed, 1));
    EXPECT_EQ(changed.count(), 1);
    const auto &samples = service.samples();
    ASSERT_EQ(samples.size(), 6u);

    const auto &ready = samples.at(open.key());
    EXPECT_TRUE(ready.ok);
    EXPECT_LT(ready.latency, 2s);
    EXPECT_EQ(ready.measuredAt, clock.wallNow() - 2s) << "seen before the time-out fired";

    EXPECT_FALSE(samples.at(closed.key()).ok);
    EXPECT_LT(samples.at(closed.key()).latency, 2s);

    const auto &timedOut = samples.at(silent.key());
    EXPECT_FALSE(timedOut.ok);
    EXPECT_EQ(timedOut.latency, 2s);
    EXPECT_EQ(timedOut.measuredAt, clock.wallNow());
    EXPECT_EQ(pendingConnects({silent.port()}), 0) << "the timed-out attempt is closed";

    for (const int port : {0, 70000, -1}) {
        const auto &invalid = samples.at(PingService::key(QStringLiteral("127.0.0.1"), port));
        EXPECT_FALSE(invalid.ok) << port;
        EXPECT_EQ(invalid.latency, 0s) << port;
    }
}

TEST_F(PingServiceTest, AtMostSixConnectionsAreOpenAtOnce)
{
    std::vector<std::unique_ptr<Endpoint>> endpoints;
    std::vector<PingService::Target> targets;
    std::set<int> ports;
    for (int i = 0; i < 10; ++i) {
        endpoints.push_back(std::make_unique<Endpoint>(Endpoint::Kind::silent));
        targets.push_back(endpoints.back()->target());
        ports.insert(endpoints.back()->port());
    }
    QSignalSpy changed(&service, &PingService::samplesChanged);
    service.start(targets, 30.0);

    ASSERT_TRUE(waitUntil([&] { return pendingConnects(ports) == 6; }));
    VirtualClock::drain();
    EXPECT_EQ(pendingConnects(ports), 6);
    clock.advance(2s);
    ASSERT_TRUE(waitUntil([&] { return pendingConnects(ports) == 4; }));
    EXPECT_EQ(changed.count(), 0);
    clock.advance(2s);
    ASSERT_TRUE(waitForBatches(changed, 1));
    ASSERT_EQ(service.samples().size(), 10u);
    for (const auto &endpoint : endpoints) {
        EXPECT_EQ(service.samples().at(endpoint->key()).latency, 2s);
    }
}

TEST_F(PingServiceTest, BatchesRepeatAfterThePauseUntilStopped)
{
    const Endpoint open(Endpoint::Kind::accepting);
    QSignalSpy changed(&service, &PingService::samplesChanged);
    service.start({open.target()}, 30.0);
    ASSERT_TRUE(waitForBatches(changed, 1));
    const auto first = service.samples().at(open.key());

    clock.advance(29s);
    EXPECT_EQ(changed.count(), 1);
    clock.advance(1s);
    ASSERT_TRUE(waitForBatches(changed, 2));
    EXPECT_EQ(service.samples().at(open.key()).measuredAt, first.measuredAt + 30s);

    service.stop();
    EXPECT_FALSE(service.isRunning());
    clock.advance(120s);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(service.samples().size(), 1u) << "stopping keeps the samples";
}

TEST_F(PingServiceTest, StopOrRestartDropsTheBatchInFlightAndAbortsItsConnections)
{
    const Endpoint silent(Endpoint::Kind::silent);
    const Endpoint open(Endpoint::Kind::accepting);
    QSignalSpy changed(&service, &PingService::samplesChanged);
    service.start({open.target(), silent.target()}, 30.0);
    ASSERT_TRUE(waitUntil([&] { return pendingConnects({silent.port()}) == 1; }));
    service.stop();
    ASSERT_TRUE(waitUntil([&] { return pendingConnects({silent.port()}) == 0; }));
    clock.advance(5s);
    EXPECT_EQ(changed.count(), 0) << "the finished probe of a stopped batch is not recorded";

    service.start({silent.target()}, 30.0);
    ASSERT_TRUE(waitUntil([&] { return pendingConnects({silent.port()}) == 1; }));

    service.start({open.target()}, 30.0);
    ASSERT_TRUE(waitForBatches(changed, 1));
    EXPECT_EQ(pendingConnects({silent.port()}), 0);
    clock.advance(5s);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(service.samples().count(silent.key()), 0u);
    EXPECT_EQ(service.samples().count(open.key()), 1u);
}

TEST_F(PingServiceTest, DestroyingTheServiceMidBatchClosesItsConnections)
{
    const Endpoint silent(Endpoint::Kind::silent);
    const Endpoint open(Endpoint::Kind::accepting);
    service.start({open.target(), silent.target()}, 30.0);
    ASSERT_TRUE(waitUntil([&] { return pendingConnects({silent.port()}) == 1; }));
    owned.reset();
    ASSERT_TRUE(waitUntil([&] { return pendingConnects({silent.port()}) == 0; }));
    clock.advance(60s);
    EXPECT_EQ(clock.pendingTimers(), 0u) << "no time-out or pause is left behind";
}

TEST_F(PingServiceTest, KeysMergeAcrossBatchesUntilAnEmptyList)
{
    const Endpoint open(Endpoint::Kind::accepting);
    const Endpoint closed(Endpoint::Kind::refusing);
    QSignalSpy changed(&service, &PingService::samplesChanged);

    // The same host and port twice make one key.
    service.start({open.target(), open.target()}, 30.0);
    ASSERT_TRUE(waitForBatches(changed, 1));
    EXPECT_EQ(service.samples().size(), 1u);

    // A server dropped from the list keeps its last sample.
    service.start({closed.target()}, 30.0);
    ASSERT_TRUE(waitForBatches(changed, 2));
    EXPECT_EQ(service.samples().size(), 2u);
    EXPECT_TRUE(service.samples().at(open.key()).ok);

    service.start({}, 30.0);
    EXPECT_TRUE(service.samples().empty());
    EXPECT_FALSE(service.isRunning());
    EXPECT_EQ(changed.count(), 3);
}

TEST(PingServiceKey, IsTheHostUnchangedThenThePort)
{
    EXPECT_EQ(PingService::key(QStringLiteral("Node-1.Example.com"), 443),
              QStringLiteral("Node-1.Example.com:443"));
    EXPECT_EQ(PingService::key(QStringLiteral("::1"), 8443), QStringLiteral("::1:8443"));
}

// A given prober measures instead of TCP, each target once per batch with the probe time-out, and its
// samples land under the targets' keys; nothing is connected or looked up.
TEST(PingServiceProber, AGivenProberStandsInForTheConnections)
{
    VirtualClock clock;
    std::vector<std::pair<QString, int>> asked;
    std::vector<Clock::Duration> timeouts;
    PingService service(clock,
                        [&](QString host, int port, Clock::Duration timeout, Clock &probeClock,
                            std::stop_token) -> QCoro::Task<PingService::Sample> {
                            asked.emplace_back(host, port);
                            timeouts.push_back(timeout);
                            co_return PingService::Sample{std::chrono::milliseconds(port / 100),
                                                          probeClock.wallNow(), port != 9999};
                        });
    QSignalSpy changed(&service, &PingService::samplesChanged);
    service.start({{QStringLiteral("tyo.example"), 4400}, {QStringLiteral("fra.example"), 9999}}, 30.0);
    ASSERT_TRUE(waitUntil([&] { return changed.count() == 1; }));

    EXPECT_EQ(asked, (std::vector<std::pair<QString, int>>{{"tyo.example", 4400}, {"fra.example", 9999}}));
    EXPECT_EQ(timeouts, std::vector<Clock::Duration>(2, PingService::probeTimeout));
    EXPECT_EQ(service.samples().at(QStringLiteral("tyo.example:4400")).latency, Clock::Duration(44ms));
    EXPECT_TRUE(service.samples().at(QStringLiteral("tyo.example:4400")).ok);
    EXPECT_FALSE(service.samples().at(QStringLiteral("fra.example:9999")).ok);
    service.stop();
    VirtualClock::drain();
}
