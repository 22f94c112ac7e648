/*
 * Tests HttpAnswerReader, which is fed raw HTTP answer bytes and moves from reading to done or
 * failed. readInPieces feeds each answer whole, in 1-byte pieces and in 3-byte pieces, then
 * optionally signals the end of the connection. Content-Length, chunked and read-to-close framing
 * must therefore end the same way however the bytes arrive. The byte limit, 64 by default here,
 * makes a large declared length, chunk, chunk sum or read-to-close body fail. The same limit makes
 * a head that never ends fail.
 */
#include "Core/Network/HttpAnswerReader.h"

#include <gtest/gtest.h>

namespace {

using State = HttpAnswerReader::State;

// Feeds the answer in pieces of the given size (0: whole), then ends the connection when asked.
HttpAnswerReader readInPieces(const QByteArray &answer, qsizetype piece, bool endConnection,
                              qint64 limit = 64)
{
    HttpAnswerReader reader(limit);
    // A piece size of 0 means one feed of the whole answer.
    const qsizetype step = piece > 0 ? piece : answer.size();
    // Feeding stops once the state leaves reading, so bytes past a finished or failed answer are
    // never handed in.
    for (qsizetype at = 0; at < answer.size() && reader.state() == State::reading; at += step) {
        reader.feed(answer.mid(at, step));
    }
    // end() is what completes a read-to-close body, and what turns an answer cut short into
    // failed.
    if (endConnection) {
        reader.end();
    }
    return reader;
}

} // namespace

TEST(HttpAnswerReader, ReadsEachFramingWhateverPiecesTheBytesArriveIn)
{
    struct Case
    {
        const char *name;
        QByteArray answer;
        bool endConnection;
        State state;
        int status;
        QByteArray body;
    };
    // Worked sizes: chunk sizes are hex, so 3 and A give abc plus ten digits. 20 and 21 are 32 and
    // 33 bytes, 65 in all, one over the limit. FFFF is 65535.
    const Case cases[] = {
        {"length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", false, State::done, 200, "hello"},
        {"length, bytes beyond it ignored", "HTTP/1.1 200 OK\r\ncontent-length: 2\r\n\r\nhello", false,
         State::done, 200, "he"},
        {"empty body", "HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\n\r\n", false, State::done, 401, ""},
        {"chunked, with an extension and trailers",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3;x=y\r\nabc\r\nA\r\n0123456789\r\n0\r\nT: "
         "1\r\n\r\n",
         false, State::done, 200, "abc0123456789"},
        {"chunked wins over a length",
         "HTTP/1.1 200 OK\r\nContent-Length: 99\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n",
         false, State::done, 200, "ok"},
        {"to the end of the connection", "HTTP/1.0 200 OK\r\n\r\n{\"a\":1}", true, State::done, 200,
         "{\"a\":1}"},
        {"length cut short by the close", "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nhel", true,
         State::failed, 200, ""},
        {"chunks cut short by the close", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nab",
         true, State::failed, 200, ""},
        {"no head before the close", "HTTP/1.1 200 OK\r\n", true, State::failed, 0, ""},
        {"not HTTP", "SSH-2.0-OpenSSH\r\n\r\n", false, State::failed, 0, ""},
        {"length over the limit", "HTTP/1.1 200 OK\r\nContent-Length: 65\r\n\r\n", false, State::failed, 200,
         ""},
        {"chunk over the limit", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nFFFF\r\n", false,
         State::failed, 200, ""},
        {"chunks adding up over the limit",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + QByteArray("20\r\n") +
             QByteArray(32, 'x') + "\r\n21\r\n" + QByteArray(33, 'y') + "\r\n0\r\n\r\n",
         false, State::failed, 200, ""},
        {"to the end, over the limit", "HTTP/1.1 200 OK\r\n\r\n" + QByteArray(65, 'z'), true, State::failed,
         200, ""},
        {"negative length", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", false, State::failed, 200, ""},
        {"bad chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", false,
         State::failed, 200, ""},
    };
    for (const Case &c : cases) {
        for (const qsizetype piece : {0, 1, 3}) {
            const HttpAnswerReader reader = readInPieces(c.answer, piece, c.endConnection);
            EXPECT_EQ(reader.state(), c.state) << c.name << " in pieces of " << piece;
            // Status and body are compared only for answers that finished. For failed ones those
            // columns are never read.
            if (c.state == State::done) {
                EXPECT_EQ(reader.status(), c.status) << c.name;
                EXPECT_EQ(reader.body(), c.body) << c.name << " in pieces of " << piece;
            }
        }
    }
}

// Each padding line is 53 bytes, so the head passes 64 within two lines. The 2000 bound only keeps
// the loop finite if the reader never fails.
TEST(HttpAnswerReader, AHeadThatNeverEndsFailsOnceItOutgrowsItsLimit)
{
    HttpAnswerReader reader(64);
    reader.feed("HTTP/1.1 200 OK\r\n");
    for (int i = 0; i < 2000 && reader.state() == State::reading; ++i) {
        reader.feed("X-Padding: " + QByteArray(40, 'p') + "\r\n");
    }
    EXPECT_EQ(reader.state(), State::failed);
}
