#include "App/Demo/LoopbackHttpServer.h"
#include "support/AsyncTest.h"

#include <QCoreApplication>
#include <QTcpSocket>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

class LoopbackHttpServerTestAccess
{
public:
    // Answers written but not yet taken by the system, over all connections.
    static qint64 unsentBytes(const LoopbackHttpServer &server)
    {
        qint64 total = 0;
        for (auto each = server.m_pending.cbegin(); each != server.m_pending.cend(); ++each) {
            total += each.key()->bytesToWrite();
        }
        return total;
    }
    // Requests taken from the system but not yet answered: the server's own buffer and its sockets'.
    static qint64 heldRequestBytes(const LoopbackHttpServer &server)
    {
        qint64 total = 0;
        for (auto each = server.m_pending.cbegin(); each != server.m_pending.cend(); ++each) {
            total += each.value().size() + each.key()->bytesAvailable();
        }
        return total;
    }
};

namespace {

using Access = LoopbackHttpServerTestAccess;

constexpr qsizetype bodyBytes = 16 * 1024;

// Answers with a body that starts with the request's path, padded so that the answers add up quickly.
LoopbackHttpServer::Answer echoPath(const LoopbackHttpServer::Request &request)
{
    QByteArray body = request.path.toUtf8() + '\n';
    body.append(bodyBytes - body.size(), '.');
    return {200, body};
}

std::unique_ptr<QTcpSocket> connectedPeer(const LoopbackHttpServer &server)
{
    auto peer = std::make_unique<QTcpSocket>();
    peer->connectToHost(QHostAddress::LocalHost, quint16(QUrl(server.baseURL()).port()));
    EXPECT_TRUE(waitUntil([&] { return peer->state() == QAbstractSocket::ConnectedState; }));
    return peer;
}

// Pipelines requests for "/first" up to "/<first + count - 1>", each with a filler header; returns count.
int sendRequests(QTcpSocket &peer, int first, int count)
{
    const QByteArray filler = "X-Filler: " + QByteArray(160, 'f') + "\r\n";
    for (int i = first; i < first + count; ++i) {
        peer.write("GET /" + QByteArray::number(i) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + filler + "\r\n");
    }
    return count;
}

// Reads a stream of answers as it comes and keeps the first line of each body.
class AnsweredPaths
{
public:
    void take(const QByteArray &bytes)
    {
        m_stream += bytes;
        qsizetype start = 0;
        for (qsizetype end = m_stream.indexOf("\r\n\r\n", start); end >= 0;
             end = m_stream.indexOf("\r\n\r\n", start)) {
            const qsizetype bodyStart = end + 4;
            const qsizetype bodySize = contentLength(m_stream.mid(start, end - start));
            if (m_stream.size() < bodyStart + bodySize) {
                break;
            }
            const QByteArray body = m_stream.mid(bodyStart, bodySize);
            m_paths.append(body.left(body.indexOf('\n')));
            start = bodyStart + bodySize;
        }
        m_stream.remove(0, start);
    }
    const QList<QByteArray> &paths() const { return m_paths; }

private:
    static qsizetype contentLength(const QByteArray &head)
    {
        for (const QByteArray &line : head.split('\n')) {
            if (line.startsWith("Content-Length:")) {
                return line.mid(15).trimmed().toLongLong();
            }
        }
        return 0;
    }

    QByteArray m_stream;
    QList<QByteArray> m_paths;
};

} // namespace

// A local peer that pipelines requests and does not read its answers: the server stops answering, and
// reading, once its unsent answers reach the cap, so neither pile up in its memory; when the peer reads,
// the server goes on with what it left and every request is answered, in order.
TEST(LoopbackHttpServer, LeavesRequestsUnreadWhileItsAnswersPileUpAndAnswersAllOnceTheyAreTaken)
{
    int answered = 0;
    LoopbackHttpServer server([&](const LoopbackHttpServer::Request &request) {
        ++answered;
        return echoPath(request);
    });
    ASSERT_TRUE(server.listen());
    const std::unique_ptr<QTcpSocket> peer = connectedPeer(server);
    // Qt takes no more of the answers from the system than this: the peer reads nothing, in effect.
    peer->setReadBufferSize(1);

    qint64 mostUnsent = 0;
    qint64 mostHeld = 0;
    const auto observe = [&] {
        mostUnsent = std::max(mostUnsent, Access::unsentBytes(server));
        mostHeld = std::max(mostHeld, Access::heldRequestBytes(server));
    };
    const auto pilingUp = [&] { return Access::unsentBytes(server) >= LoopbackHttpServer::maxUnsentBytes; };

    // The system's buffers take a good many answers first: the peer sends until the server's own wait.
    int sent = 0;
    while (!pilingUp()) {
        ASSERT_LT(sent, 20'000) << "the answers never waited";
        sent += sendRequests(*peer, sent, 100);
        ASSERT_TRUE(waitUntil([&] {
            observe();
            return answered == sent || pilingUp();
        }));
    }
    // Many more requests: they stay with the system once the server's socket has taken its fill.
    sent += sendRequests(*peer, sent, 1000);
    ASSERT_TRUE(waitUntil([&] {
        observe();
        return Access::heldRequestBytes(server) >= LoopbackHttpServer::maxHeadBytes || answered == sent;
    }));
    for (int turn = 0; turn < 50; ++turn) {
        QCoreApplication::processEvents();
        observe();
    }
    EXPECT_LT(answered, sent);
    EXPECT_LT(mostUnsent, LoopbackHttpServer::maxUnsentBytes + bodyBytes + 1024) << "one answer past the cap";
    EXPECT_LT(mostHeld, 4 * LoopbackHttpServer::maxHeadBytes);

    peer->setReadBufferSize(0);
    AnsweredPaths answers;
    ASSERT_TRUE(waitUntil([&] {
        answers.take(peer->readAll());
        return answers.paths().size() >= sent;
    }));
    ASSERT_EQ(answers.paths().size(), sent);
    int firstOutOfOrder = -1;
    for (int i = 0; i < sent && firstOutOfOrder < 0; ++i) {
        if (answers.paths()[i] != '/' + QByteArray::number(i)) {
            firstOutOfOrder = i;
        }
    }
    EXPECT_EQ(firstOutOfOrder, -1);
}

// A head that never ends is no request of ours: past the cap the connection is closed.
TEST(LoopbackHttpServer, ClosesAConnectionWhoseRequestHeadPassesTheCap)
{
    LoopbackHttpServer server(echoPath);
    ASSERT_TRUE(server.listen());
    const std::unique_ptr<QTcpSocket> peer = connectedPeer(server);
    peer->write("GET / HTTP/1.1\r\nX-Filler: " + QByteArray(LoopbackHttpServer::maxHeadBytes, 'f'));
    EXPECT_TRUE(waitUntil([&] { return peer->state() == QAbstractSocket::UnconnectedState; }));
}
