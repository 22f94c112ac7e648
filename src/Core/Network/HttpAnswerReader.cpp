/*
 * Parses an HTTP/1.1 answer as it arrives: feed appends bytes to a pending buffer, reads the head
 * once its blank line is there, then moves body bytes out of the buffer by the framing the head
 * chose. Once the state leaves reading it stays put, so later bytes and calls change nothing. fail
 * drops both buffers, so a failed answer never exposes a partial body.
 */
#include "Core/Network/HttpAnswerReader.h"

#include <QList>

#include <optional>

namespace {

// Also caps a chunk-size line that has not ended yet.
constexpr qsizetype maxHeadBytes = 64 * 1024;

} // namespace

HttpAnswerReader::State HttpAnswerReader::feed(const QByteArray &bytes)
{
    if (m_state != State::reading) {
        return m_state;
    }
    m_pending.append(bytes);
    // Until the whole head is in, bytes wait in m_pending; readHead may also have failed here.
    if (!m_headRead && !readHead()) {
        return m_state;
    }
    switch (m_framing) {
    case Framing::length: {
        // Takes at most the bytes still owed: with Content-Length 10 and 4 bytes so far, 4 move
        // and m_remaining becomes 6. Bytes past the length stay pending and are ignored.
        const QByteArray part = m_pending.left(m_remaining);
        m_pending.remove(0, part.size());
        m_remaining -= part.size();
        if (appendBody(part) && m_remaining == 0) {
            m_state = State::done;
        }
        break;
    }
    case Framing::toEnd:
        appendBody(std::exchange(m_pending, {}));
        break;
    case Framing::chunked:
        readChunks();
        break;
    }
    return m_state;
}

HttpAnswerReader::State HttpAnswerReader::end()
{
    if (m_state == State::reading) {
        // Without a length or chunks the body ends with the connection, so closing completes it; a
        // close before the head ended, or inside a sized or chunked body, fails.
        m_state = m_headRead && m_framing == Framing::toEnd ? State::done : State::failed;
    }
    return m_state;
}

bool HttpAnswerReader::readHead()
{
    const qsizetype headEnd = m_pending.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        // No blank line yet: keep waiting, unless 64 KiB have come without one.
        if (m_pending.size() > maxHeadBytes) {
            fail();
        }
        return false;
    }
    // Lines end in "\r\n"; splitting on '\n' leaves the '\r' for trimmed() to remove.
    const QList<QByteArray> lines = m_pending.left(headEnd).split('\n');
    m_pending.remove(0, headEnd + 4);
    // "HTTP/1.1 200 OK"
    const QList<QByteArray> statusLine = lines.front().trimmed().split(' ');
    bool numeric = false;
    m_status = statusLine.value(1).toInt(&numeric);
    if (!statusLine.front().startsWith("HTTP/1.") || !numeric) {
        fail();
        return false;
    }
    bool chunked = false;
    std::optional<QByteArray> length;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        const QByteArray name = lines[i].left(colon).trimmed().toLower();
        const QByteArray value = lines[i].mid(colon + 1).trimmed();
        if (name == "transfer-encoding") {
            chunked = value.toLower().contains("chunked");
        } else if (name == "content-length") {
            length = value;
        }
    }
    // Chunks, when sent, frame the body whatever length is given.
    if (chunked) {
        m_framing = Framing::chunked;
    } else if (length) {
        bool valid = false;
        m_remaining = length->toLongLong(&valid);
        // A length over the body limit fails at once, before any body byte arrives.
        if (!valid || m_remaining < 0 || m_remaining > m_maxBodyBytes) {
            fail();
            return false;
        }
        m_framing = Framing::length;
    }
    m_headRead = true;
    if (m_framing == Framing::length && m_remaining == 0) {
        m_state = State::done;
    }
    return true;
}

bool HttpAnswerReader::readChunks()
{
    while (m_state == State::reading) {
        if (m_inChunk) {
            // The chunk's data and its closing line break.
            if (m_pending.size() < m_remaining + 2) {
                return false;
            }
            if (!appendBody(m_pending.left(m_remaining))) {
                return false;
            }
            m_pending.remove(0, m_remaining + 2);
            m_inChunk = false;
            continue;
        }
        const qsizetype lineEnd = m_pending.indexOf("\r\n");
        if (lineEnd < 0) {
            if (m_pending.size() > maxHeadBytes) {
                fail();
            }
            return false;
        }
        bool valid = false;
        // A size may carry extensions after ';'.
        m_remaining = m_pending.left(lineEnd).split(';').front().trimmed().toLongLong(&valid, 16);
        if (!valid || m_remaining < 0 || m_remaining > m_maxBodyBytes) {
            fail();
            return false;
        }
        m_pending.remove(0, lineEnd + 2);
        // A zero-size chunk is the last one.
        if (m_remaining == 0) {
            // Trailers are not read: the answer is complete.
            m_state = State::done;
            return true;
        }
        m_inChunk = true;
    }
    return false;
}

bool HttpAnswerReader::appendBody(const QByteArray &bytes)
{
    if (m_body.size() + bytes.size() > m_maxBodyBytes) {
        fail();
        return false;
    }
    m_body.append(bytes);
    return true;
}

HttpAnswerReader::State HttpAnswerReader::fail()
{
    m_state = State::failed;
    m_body.clear();
    m_pending.clear();
    return m_state;
}
