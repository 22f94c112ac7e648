#include "Core/Concurrency/NetworkAwait.h"

#include "support/AsyncTest.h"
#include "support/VirtualClock.h"

#include <gtest/gtest.h>

#include <QNetworkReply>

#include <cstring>

using namespace std::chrono_literals;

namespace {

// A reply whose bytes and end the test hands over, so that arrival times are exact on virtual time.
class ScriptedReply final : public QNetworkReply
{
public:
    ScriptedReply() { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }

    void push(const QByteArray &bytes)
    {
        m_pending += bytes;
        emit readyRead();
    }
    // The status line and headers of the answer have come.
    void answerHead(int status) { setAttribute(QNetworkRequest::HttpStatusCodeAttribute, status); }
    // Qt's way of reporting a failure: the error first, the end (if any) on its own later turn.
    void fail(NetworkError code)
    {
        setError(code, QStringLiteral("failed"));
        emit errorOccurred(code);
    }
    void end()
    {
        setFinished(true);
        emit finished();
    }
    void abort() override
    {
        aborted = true;
        setError(OperationCanceledError, QStringLiteral("aborted"));
        end();
    }
    qint64 bytesAvailable() const override { return m_pending.size(); }
    // The most Qt would have held at once on the client's side.
    qint64 largestPending = 0;
    bool aborted = false;

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        largestPending = std::max<qint64>(largestPending, m_pending.size());
        const qint64 n = std::min<qint64>(maxSize, m_pending.size());
        std::memcpy(data, m_pending.constData(), static_cast<std::size_t>(n));
        m_pending.remove(0, n);
        return n;
    }

private:
    QByteArray m_pending;
};

class NetworkAwaitTests : public ::testing::Test
{
protected:
    std::shared_ptr<Outcome<BoundedReply>> start(ReplyLimits limits)
    {
        return track(readReplyWithin(&reply, clock, limits, {}));
    }

    VirtualClock clock;
    ScriptedReply reply;
};

TEST_F(NetworkAwaitTests, AnIdleTimeOutRestartsWithEveryArrivalAndStillEndsASilentPeer)
{
    const auto outcome = start({60s, true, 1000});
    // A steady trickle outlasts the limit in total and is not cut off.
    for (int i = 0; i < 3; ++i) {
        clock.advance(59s);
        ASSERT_FALSE(outcome->done()) << i;
        reply.push("abc");
    }
    reply.end();
    ASSERT_TRUE(waitUntil([&] { return outcome->done(); }));
    EXPECT_EQ(outcome->get().end, BoundedReply::End::finished);
    EXPECT_EQ(outcome->get().body, "abcabcabc");
    EXPECT_EQ(clock.pendingTimers(), 0u);

    // Silence after the last bytes ends it 60 seconds later.
    ScriptedReply silent;
    const auto stalled = track(readReplyWithin(&silent, clock, {60s, true, 1000}, {}));
    clock.advance(30s);
    silent.push("x");
    clock.advance(59s);
    EXPECT_FALSE(stalled->done());
    clock.advance(1s);
    ASSERT_TRUE(waitUntil([&] { return stalled->done(); }));
    EXPECT_EQ(stalled->get().end, BoundedReply::End::timedOut);
    EXPECT_TRUE(silent.aborted);
}

TEST_F(NetworkAwaitTests, ATotalTimeOutCountsFromTheStartWhateverArrives)
{
    const auto outcome = start({6s, false, 1000});
    clock.advance(5s);
    reply.push("abc");
    clock.advance(1s);
    ASSERT_TRUE(waitUntil([&] { return outcome->done(); }));
    EXPECT_EQ(outcome->get().end, BoundedReply::End::timedOut);
    EXPECT_TRUE(reply.aborted);
}

TEST_F(NetworkAwaitTests, ABodyPastItsCeilingIsAbortedAsItArrives)
{
    const auto outcome = start({60s, true, 10});
    reply.push("12345");
    reply.push("67890");
    EXPECT_FALSE(outcome->done()) << "exactly the ceiling is allowed";
    reply.push("1");
    ASSERT_TRUE(waitUntil([&] { return outcome->done(); }));
    EXPECT_EQ(outcome->get().end, BoundedReply::End::tooLarge);
    EXPECT_TRUE(outcome->get().body.isEmpty());
    EXPECT_TRUE(reply.aborted);
    // What arrived was taken off the reply's buffer at once, so the buffer never held more than one push.
    EXPECT_LE(reply.largestPending, 5);
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST_F(NetworkAwaitTests, OnlyAFailureAfterTheAnswersHeadIsEndedByTheReader)
{
    // Before the head (a refused connection): Qt finishes the reply itself, sometimes a turn after the
    // error; aborting it meanwhile would report a second error.
    {
        const auto outcome = start({60s, false, 10});
        reply.fail(QNetworkReply::ConnectionRefusedError);
        QMetaObject::invokeMethod(
            &reply, [this] { reply.end(); }, Qt::QueuedConnection);
        ASSERT_TRUE(waitUntil([&] { return outcome->done(); }));
        EXPECT_FALSE(reply.aborted);
        EXPECT_EQ(outcome->get().end, BoundedReply::End::finished);
    }
    // Mid-body (an answer Qt refuses to inflate): Qt never finishes it, so the reader does.
    ScriptedReply midBody;
    midBody.answerHead(200);
    const auto outcome = track(readReplyWithin(&midBody, clock, {60s, false, 10}, {}));
    midBody.push("12");
    midBody.fail(QNetworkReply::UnknownContentError);
    ASSERT_TRUE(waitUntil([&] { return outcome->done(); }));
    EXPECT_TRUE(midBody.aborted);
}

} // namespace
