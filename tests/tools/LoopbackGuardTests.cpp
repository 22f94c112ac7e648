/*
 * Tests the loopback guard under which the test program runs. Calls that would reach past loopback
 * by connection, datagram or name lookup must fail before anything is sent, and must be recorded
 * as short descriptions that takeRefused returns and clears. Each test first calls takeRefused to
 * drop records left by earlier tests, then compares the records after each call with what it
 * expects. The anonymous-namespace helpers wrap C library entry points and reduce each outcome to
 * one integer, zero when the call went through, so a table of cases can hold the expected failure
 * code. The last test uses dlsym to check that the symbols other libraries bind to are the
 * program's own definitions.
 */
#include "LoopbackGuard.h"

#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netdb.h>
#include <netinet/in.h>
#include <resolv.h>
#include <sys/socket.h>
#include <unistd.h>

// The resolver's former names, which <resolv.h> no longer declares.
extern "C" int __res_query(const char *, int, int, unsigned char *, int) noexcept;
extern "C" int __res_search(const char *, int, int, unsigned char *, int) noexcept;

namespace {

// A connect() of a fresh TCP socket to address:port; errno afterwards.
int connectTo(const char *address, int port)
{
    // A fresh socket for each call, closed before returning, so attempts share nothing.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(quint16(port));
    ::inet_pton(AF_INET, address, &target.sin_addr);
    // errno is cleared first so a successful connect reports 0 rather than a leftover code, and it
    // is read before close can change it.
    errno = 0;
    ::connect(fd, reinterpret_cast<sockaddr *>(&target), sizeof target);
    const int error = errno;
    ::close(fd);
    return error;
}

struct SocketAddress
{
    // sockaddr_storage holds either family; length tells how much of it was filled, and stays 0
    // when the text parsed as neither.
    sockaddr_storage storage{};
    socklen_t length = 0;

    const sockaddr *get() const { return reinterpret_cast<const sockaddr *>(&storage); }
};

// Tries IPv4 first, then IPv6; both views alias the same zeroed storage, so an unparsable string
// leaves an all-zero address of length 0.
SocketAddress socketAddress(const char *address, quint16 port = 0)
{
    SocketAddress result;
    auto *v4 = reinterpret_cast<sockaddr_in *>(&result.storage);
    auto *v6 = reinterpret_cast<sockaddr_in6 *>(&result.storage);
    if (::inet_pton(AF_INET, address, &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        result.length = sizeof(sockaddr_in);
    } else if (::inet_pton(AF_INET6, address, &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        result.length = sizeof(sockaddr_in6);
    }
    return result;
}

// Each entry point's outcome: 0 when it went through, else the code it failed with.
int nameOf(const char *address, int flags = 0)
{
    const SocketAddress target = socketAddress(address);
    char name[NI_MAXHOST];
    // Without NI_NUMERICHOST, getnameinfo may ask for the name of the address, which is the step
    // the guard watches; its return is the EAI code, or 0.
    return ::getnameinfo(target.get(), target.length, name, sizeof name, nullptr, 0, flags);
}

int hostByAddress(const char *address)
{
    in_addr bytes{};
    ::inet_pton(AF_INET, address, &bytes);
    // gethostbyaddr reports failure through a null result and h_errno, not errno.
    return ::gethostbyaddr(&bytes, sizeof bytes, AF_INET) ? 0 : h_errno;
}

int hostByAddressReentrant(const char *address)
{
    in_addr bytes{};
    ::inet_pton(AF_INET, address, &bytes);
    hostent entry{};
    hostent *result = nullptr;
    char buffer[4096];
    int error = 0;
    ::gethostbyaddr_r(&bytes, sizeof bytes, AF_INET, &entry, buffer, sizeof buffer, &result, &error);
    // The reentrant form signals failure through a null result, with the code in its own error
    // argument instead of h_errno.
    return result ? 0 : error;
}

// gethostbyname2 takes the address family to look up; failure comes back through h_errno.
int hostByName2(const char *name, int family)
{
    return ::gethostbyname2(name, family) ? 0 : h_errno;
}

int hostByName2Reentrant(const char *name, int family)
{
    hostent entry{};
    hostent *result = nullptr;
    char buffer[4096];
    int error = 0;
    ::gethostbyname2_r(name, family, &entry, buffer, sizeof buffer, &result, &error);
    return result ? 0 : error;
}

// query is res_query, res_search or one of their former names, which share the signature.
int resolverQuery(decltype(::res_query) *query, const char *name)
{
    unsigned char answer[512];
    // The query functions return the answer's length or -1 and set h_errno on failure; the answer
    // itself is not read.
    return query(name, C_IN, T_A, answer, sizeof answer) >= 0 ? 0 : h_errno;
}

// One datagram to each target in one sendmmsg().
int sendEach(const std::vector<SocketAddress> &targets)
{
    char payload = 'x';
    // All messages share one single-byte payload and differ only in destination.
    iovec data{&payload, 1};
    std::vector<mmsghdr> messages(targets.size());
    for (size_t i = 0; i < targets.size(); ++i) {
        // msghdr's name field is a non-const pointer, hence the const_cast; sending only reads it.
        messages[i].msg_hdr.msg_name = const_cast<sockaddr_storage *>(&targets[i].storage);
        messages[i].msg_hdr.msg_namelen = targets[i].length;
        messages[i].msg_hdr.msg_iov = &data;
        messages[i].msg_hdr.msg_iovlen = 1;
    }
    const int socket = ::socket(AF_INET, SOCK_DGRAM, 0);
    errno = 0;
    const int sent = ::sendmmsg(socket, messages.data(), unsigned(messages.size()), 0);
    const int error = errno;
    ::close(socket);
    // sendmmsg returns how many messages went; anything short of all of them returns errno as the
    // call left it.
    return sent == int(messages.size()) ? 0 : error;
}

} // namespace

// The guard the tests run under: what leaves loopback is refused before it is sent and named; loopback,
// local names and numeric addresses go through.
TEST(LoopbackGuard, RefusesAndNamesWhatWouldLeaveTheMachine)
{
    // The guard must already be armed for the program; this first takeRefused discards records
    // from earlier tests.
    ASSERT_TRUE(LoopbackGuard::isArmed());
    LoopbackGuard::takeRefused();

    QTcpServer listener;
    // Listening on loopback gives a real port, so the loopback connect succeeds with 0, while the
    // documentation address is refused with ENETUNREACH.
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    EXPECT_EQ(connectTo("127.0.0.1", listener.serverPort()), 0);
    EXPECT_EQ(connectTo("192.0.2.1", 443), ENETUNREACH);

    addrinfo *found = nullptr;
    EXPECT_EQ(::getaddrinfo("localhost", "80", nullptr, &found), 0);
    ::freeaddrinfo(found);
    found = nullptr;
    // A numeric address is parsed, not looked up, so it passes and leaves no record.
    EXPECT_EQ(::getaddrinfo("198.51.100.7", "80", nullptr, &found), 0) << "a numeric address is no lookup";
    ::freeaddrinfo(found);
    EXPECT_EQ(::getaddrinfo("quorvane.example", "443", nullptr, &found), EAI_NONAME);

    // Qt's own roads end the same way: the network manager's request fails at the name lookup.
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl("https://api.quorvane.example/"))));
    // Waits up to 5 s for the reply, running the event loop meanwhile.
    ASSERT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 5000));
    EXPECT_NE(reply->error(), QNetworkReply::NoError);

    const std::vector<std::string> refused = LoopbackGuard::takeRefused();
    // Compared as sets, so the order of the records and any repeated record do not matter.
    EXPECT_EQ(std::set<std::string>(refused.begin(), refused.end()),
              (std::set<std::string>{"connect 192.0.2.1:443", "lookup quorvane.example",
                                     "lookup api.quorvane.example"}));
}

// The lookups and sends beyond the first few entry points: reverse lookups, the resolver's query functions,
// the second-generation host lookups and batched datagrams.
TEST(LoopbackGuard, RefusesEveryOtherEntryPointThatWouldLeaveTheMachine)
{
    ASSERT_TRUE(LoopbackGuard::isArmed());
    LoopbackGuard::takeRefused();
    QUdpSocket receiver;
    // A UDP receiver bound to loopback gives the sendmmsg cases a real loopback destination.
    ASSERT_TRUE(receiver.bind(QHostAddress::LocalHost));
    const SocketAddress loopback = socketAddress("127.0.0.1", receiver.localPort());

    struct Case
    {
        const char *call;
        std::function<int()> run;
        int failure;         // 0: goes through
        const char *refused; // what the guard records, if anything
    };
    const std::vector<Case> cases{
        {"getnameinfo of a documentation address", [] { return nameOf("192.0.2.1"); }, EAI_NONAME,
         "reverse lookup 192.0.2.1"},
        {"getnameinfo of an IPv6 one", [] { return nameOf("2001:db8::1"); }, EAI_NONAME,
         "reverse lookup 2001:db8::1"},
        // Connecting to 0.0.0.0 reaches this host, but its name is asked of the name server.
        {"getnameinfo of 0.0.0.0", [] { return nameOf("0.0.0.0"); }, EAI_NONAME, "reverse lookup 0.0.0.0"},
        {"getnameinfo, numeric only", [] { return nameOf("192.0.2.1", NI_NUMERICHOST | NI_NUMERICSERV); }, 0,
         nullptr},
        {"getnameinfo of loopback", [] { return nameOf("127.0.0.1"); }, 0, nullptr},
        {"gethostbyaddr", [] { return hostByAddress("192.0.2.1"); }, HOST_NOT_FOUND,
         "reverse lookup 192.0.2.1"},
        {"gethostbyaddr_r", [] { return hostByAddressReentrant("198.51.100.7"); }, HOST_NOT_FOUND,
         "reverse lookup 198.51.100.7"},
        {"gethostbyaddr of loopback", [] { return hostByAddress("127.0.0.1"); }, 0, nullptr},
        {"gethostbyname2", [] { return hostByName2("quorvane.example", AF_INET); }, HOST_NOT_FOUND,
         "lookup quorvane.example"},
        {"gethostbyname2_r", [] { return hostByName2Reentrant("api.quorvane.example", AF_INET6); },
         HOST_NOT_FOUND, "lookup api.quorvane.example"},
        {"gethostbyname2 of localhost", [] { return hostByName2("localhost", AF_INET); }, 0, nullptr},
        {"gethostbyname2_r of localhost", [] { return hostByName2Reentrant("localhost", AF_INET); }, 0,
         nullptr},
        {"res_query", [] { return resolverQuery(::res_query, "quorvane.example"); }, HOST_NOT_FOUND,
         "resolver query quorvane.example"},
        // The resolver asks the name server even for localhost.
        {"res_search of localhost", [] { return resolverQuery(::res_search, "localhost"); }, HOST_NOT_FOUND,
         "resolver query localhost"},
        {"__res_query", [] { return resolverQuery(__res_query, "quorvane.invalid"); }, HOST_NOT_FOUND,
         "resolver query quorvane.invalid"},
        {"__res_search", [] { return resolverQuery(__res_search, "quorvane.invalid"); }, HOST_NOT_FOUND,
         "resolver query quorvane.invalid"},
        {"sendmmsg with one message beyond loopback",
         [&] {
             // A batch mixing a loopback target and an outside one fails with ENETUNREACH, and
             // only the outside destination is recorded.
             return sendEach({loopback, socketAddress("192.0.2.1", 53)});
         },
         ENETUNREACH, "send to 192.0.2.1:53"},
        {"sendmmsg to loopback",
         [&] {
             return sendEach({loopback, loopback});
         },
         0, nullptr},
    };
    // Calling takeRefused after each case both checks and clears the records, so each case is
    // judged on its own; a null refused expects an empty list.
    for (const Case &each : cases) {
        SCOPED_TRACE(each.call);
        EXPECT_EQ(each.run(), each.failure);
        const std::vector<std::string> expected =
            each.refused ? std::vector<std::string>{each.refused} : std::vector<std::string>{};
        EXPECT_EQ(LoopbackGuard::takeRefused(), expected);
    }
}

// Qt looks up the name of an address it is given as a host name; the guard stops that lookup, and Qt
// answers with the address alone.
TEST(LoopbackGuard, RefusesQtsReverseLookupOfAnAddress)
{
    ASSERT_TRUE(LoopbackGuard::isArmed());
    LoopbackGuard::takeRefused();

    // Given an address as a name, Qt asks for its reverse name; with that lookup refused, the host
    // name is the address text itself.
    const QHostInfo direct = QHostInfo::fromName(QStringLiteral("192.0.2.10"));
    EXPECT_EQ(direct.hostName(), QStringLiteral("192.0.2.10"));
    EXPECT_EQ(LoopbackGuard::takeRefused(), std::vector<std::string>{"reverse lookup 192.0.2.10"});

    QObject context;
    std::optional<QHostInfo> queued;
    // The queued lookup reports to context through the event loop, which qWaitFor runs for up to 5
    // s until the callback has stored its result.
    QHostInfo::lookupHost(QStringLiteral("198.51.100.10"), &context,
                          [&](const QHostInfo &info) { queued = info; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return queued.has_value(); }, 5000));
    EXPECT_EQ(queued->addresses(), QList<QHostAddress>{QHostAddress(QStringLiteral("198.51.100.10"))});
    EXPECT_EQ(LoopbackGuard::takeRefused(), std::vector<std::string>{"reverse lookup 198.51.100.10"});
}

// The program's own calls reach its definitions in any case; Qt and the other libraries reach them only
// where the program exports them, else they bind to the C library's.
TEST(LoopbackGuard, LibrariesReachTheGuardedEntryPoints)
{
    // Each address is taken in this program, so it binds to the program's own definition of the
    // name.
    const std::vector<std::pair<const char *, void *>> definitions{
        {"connect", reinterpret_cast<void *>(&::connect)},
        {"sendto", reinterpret_cast<void *>(&::sendto)},
        {"sendmsg", reinterpret_cast<void *>(&::sendmsg)},
        {"sendmmsg", reinterpret_cast<void *>(&::sendmmsg)},
        {"getaddrinfo", reinterpret_cast<void *>(&::getaddrinfo)},
        {"gethostbyname", reinterpret_cast<void *>(&::gethostbyname)},
        {"gethostbyname_r", reinterpret_cast<void *>(&::gethostbyname_r)},
        {"gethostbyname2", reinterpret_cast<void *>(&::gethostbyname2)},
        {"gethostbyname2_r", reinterpret_cast<void *>(&::gethostbyname2_r)},
        {"getnameinfo", reinterpret_cast<void *>(&::getnameinfo)},
        {"gethostbyaddr", reinterpret_cast<void *>(&::gethostbyaddr)},
        {"gethostbyaddr_r", reinterpret_cast<void *>(&::gethostbyaddr_r)},
        {"res_query", reinterpret_cast<void *>(&::res_query)},
        {"res_search", reinterpret_cast<void *>(&::res_search)},
        {"__res_query", reinterpret_cast<void *>(&__res_query)},
        {"__res_search", reinterpret_cast<void *>(&__res_search)},
    };
    for (const auto &[name, definition] : definitions) {
        // dlsym with RTLD_DEFAULT searches the global scope as a library's undefined reference
        // would; equality shows that the program's definition is the one found there.
        EXPECT_EQ(::dlsym(RTLD_DEFAULT, name), definition) << name;
    }
}
