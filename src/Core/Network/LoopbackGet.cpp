/*
 * Runs one GET on a QTcpSocket: start connects, send writes the request once connected, read hands
 * each arrival to an HttpAnswerReader, and finish emits finished a single time, when the reader
 * stops reading or the socket disconnects or reports an error.
 */
#include "Core/Network/LoopbackGet.h"

LoopbackGet::LoopbackGet(QUrl url, Headers headers, qint64 maxBodyBytes, QObject *parent)
    : QObject(parent), m_url(std::move(url)), m_headers(std::move(headers)), m_reader(maxBodyBytes)
{
    connect(&m_socket, &QTcpSocket::connected, this, &LoopbackGet::send);
    connect(&m_socket, &QTcpSocket::readyRead, this, &LoopbackGet::read);
    connect(&m_socket, &QTcpSocket::disconnected, this, &LoopbackGet::finish);
    connect(&m_socket, &QTcpSocket::errorOccurred, this, &LoopbackGet::finish);
}

LoopbackGet::~LoopbackGet()
{
    // Set before abort, so signals that abort may raise cannot make finish emit while the object
    // is being destroyed.
    m_finished = true;
    m_socket.abort();
}

void LoopbackGet::start()
{
    // A URL without a port goes to 80.
    m_socket.connectToHost(m_url.host(), quint16(m_url.port(80)));
}

void LoopbackGet::send()
{
    QByteArray request = "GET " + m_url.path(QUrl::FullyEncoded).toLatin1();
    if (m_url.hasQuery()) {
        request += '?' + m_url.query(QUrl::FullyEncoded).toLatin1();
    }
    request += " HTTP/1.1\r\nHost: " + m_url.authority(QUrl::FullyEncoded).toLatin1() + "\r\n";
    for (const auto &[name, value] : std::as_const(m_headers)) {
        request += name + ": " + value + "\r\n";
    }
    request += "Connection: close\r\n\r\n";
    m_socket.write(request);
}

void LoopbackGet::read()
{
    if (m_reader.feed(m_socket.readAll()) != HttpAnswerReader::State::reading) {
        finish();
    }
}

void LoopbackGet::finish()
{
    if (m_finished) {
        return;
    }
    // Set before the abort below, so a disconnect it raises returns early here.
    m_finished = true;
    // Bytes that came with the close are read first. Then any end of the connection (a failure too)
    // ends an answer that runs to it; any other unfinished answer failed.
    if (m_reader.state() == HttpAnswerReader::State::reading && m_socket.bytesAvailable() > 0) {
        m_reader.feed(m_socket.readAll());
    }
    const bool done = m_reader.end() == HttpAnswerReader::State::done;
    m_socket.abort();
    emit finished(done ? std::optional(Answer{m_reader.status(), m_reader.body()}) : std::nullopt);
}
