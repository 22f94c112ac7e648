#include "LoopbackGuard.h"

#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A connect() of a fresh TCP socket to address:port; errno afterwards.
int connectTo(const char *address, int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(quint16(port));
    ::inet_pton(AF_INET, address, &target.sin_addr);
    errno = 0;
    ::connect(fd, reinterpret_cast<sockaddr *>(&target), sizeof target);
    const int error = errno;
    ::close(fd);
    return error;
}

} // namespace

// The guard the tests run under: what leaves loopback is refused before it is sent and named; loopback,
// local names and numeric addresses go through.
TEST(LoopbackGuard, RefusesAndNamesWhatWouldLeaveTheMachine)
{
    ASSERT_TRUE(LoopbackGuard::isArmed());
    LoopbackGuard::takeRefused();

    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    EXPECT_EQ(connectTo("127.0.0.1", listener.serverPort()), 0);
    EXPECT_EQ(connectTo("192.0.2.1", 443), ENETUNREACH);

    addrinfo *found = nullptr;
    EXPECT_EQ(::getaddrinfo("localhost", "80", nullptr, &found), 0);
    ::freeaddrinfo(found);
    found = nullptr;
    EXPECT_EQ(::getaddrinfo("198.51.100.7", "80", nullptr, &found), 0) << "a numeric address is no lookup";
    ::freeaddrinfo(found);
    EXPECT_EQ(::getaddrinfo("quorvane.example", "443", nullptr, &found), EAI_NONAME);

    // Qt's own roads end the same way: the network manager's request fails at the name lookup.
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl("https://api.quorvane.example/"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 5000));
    EXPECT_NE(reply->error(), QNetworkReply::NoError);

    const std::vector<std::string> refused = LoopbackGuard::takeRefused();
    EXPECT_EQ(std::set<std::string>(refused.begin(), refused.end()),
              (std::set<std::string>{"connect 192.0.2.1:443", "lookup quorvane.example",
                                     "lookup api.quorvane.example"}));
}
