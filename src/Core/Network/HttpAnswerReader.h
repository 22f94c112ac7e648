#pragma once

#include <QByteArray>

// Reads one HTTP/1.1 answer as its bytes arrive: the status line, the head, and a body sized by
// Content-Length, sent in chunks, or running to the end of the connection. It keeps at most maxBodyBytes
// of body and a head of at most 64 KiB; anything larger, or malformed, fails.
class HttpAnswerReader
{
public:
    enum class State { reading, done, failed };

    explicit HttpAnswerReader(qint64 maxBodyBytes) : m_maxBodyBytes(maxBodyBytes) {}

    // Takes the next bytes; the state after them.
    State feed(const QByteArray &bytes);
    // The connection ended: an answer that runs to the end is done, any other unfinished one failed.
    State end();

    State state() const { return m_state; }
    // Valid once done.
    int status() const { return m_status; }
    const QByteArray &body() const { return m_body; }

private:
    enum class Framing { length, chunked, toEnd };

    bool readHead();
    bool readChunks();
    State fail();
    bool appendBody(const QByteArray &bytes);

    qint64 m_maxBodyBytes;
    State m_state = State::reading;
    bool m_headRead = false;
    Framing m_framing = Framing::toEnd;
    qint64 m_remaining = 0;
    // Inside a chunk with m_remaining bytes left; else its size line comes next.
    bool m_inChunk = false;
    int m_status = 0;
    QByteArray m_pending;
    QByteArray m_body;
};
