/*
 * Serves HTTP on the loopback interface for the simulations. accept() registers each new socket
 * with an empty buffer in m_pending and routes its readyRead and bytesWritten signals to serve();
 * a disconnect removes and deletes the socket. serve() cuts complete request heads out of the
 * buffer and passes each to answer(). answer() parses the request line and Authorization header,
 * asks the answerer and writes a full response.
 */
#include "App/Demo/LoopbackHttpServer.h"

#include <QTcpSocket>
#include <QUrl>

namespace {

QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return QByteArrayLiteral("OK");
    case 401:
        return QByteArrayLiteral("Unauthorized");
    case 404:
        return QByteArrayLiteral("Not Found");
    default:
        // Any status other than the three above is labelled "Bad Request".
        return QByteArrayLiteral("Bad Request");
    }
}

} // namespace

LoopbackHttpServer::LoopbackHttpServer(Answerer answerer, QObject *parent)
    : QObject(parent), m_answerer(std::move(answerer))
{
    QObject::connect(&m_server, &QTcpServer::newConnection, this, &LoopbackHttpServer::accept);
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    m_server.close();
}

bool LoopbackHttpServer::listen()
{
    // Port 0 lets the system pick a free port.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QString LoopbackHttpServer::baseURL() const
{
    return QStringLiteral("http://127.0.0.1:") + QString::number(m_server.serverPort());
}

void LoopbackHttpServer::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // An entry in m_pending marks the socket as open; serve() ignores sockets that were
        // aborted or disconnected.
        m_pending.insert(socket, {});
        // Qt stops taking from the system what is not read, so the peer's sending is held back there.
        socket->setReadBufferSize(maxHeadBytes);
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        // Re-entering serve() when output drains resumes reading once unsent answers drop below
        // maxUnsentBytes.
        QObject::connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { serve(socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_pending.remove(socket);
            socket->deleteLater();
        });
    }
}

// Answers the requests in turn, reading more only while the answers so far are being taken.
void LoopbackHttpServer::serve(QTcpSocket *socket)
{
    const auto pending = m_pending.find(socket);
    if (pending == m_pending.end()) {
        return;
    }
    QByteArray &buffer = *pending;
    while (socket->bytesToWrite() < maxUnsentBytes) {
        // Only bodiless requests come here: each head ends a request.
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end >= 0) {
            const QByteArray head = buffer.left(end);
            // The head and its four-byte terminator are removed, leaving any following pipelined
            // requests in place.
            buffer.remove(0, end + 4);
            answer(socket, head);
        } else if (buffer.size() > maxHeadBytes) {
            m_pending.erase(pending);
            socket->abort();
            return;
        } else if (socket->bytesAvailable() > 0) {
            buffer += socket->readAll();
        } else {
            // Nothing buffered and nothing readable: the next readyRead or bytesWritten resumes.
            return;
        }
    }
}

void LoopbackHttpServer::answer(QTcpSocket *socket, const QByteArray &head)
{
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    Answer reply{400, {}, QByteArrayLiteral("text/plain")};
    // A request line that is not exactly three words starting with GET gets 400 without reaching
    // the answerer.
    if (requestLine.size() == 3 && requestLine[0] == "GET") {
        const QUrl target(QString::fromLatin1(requestLine[1]));
        Request request{target.path(), QUrlQuery(target), {}};
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            // Header names match case-insensitively; when the header is repeated, the last value
            // wins.
            if (colon > 0 && line.left(colon).trimmed().compare("authorization", Qt::CaseInsensitive) == 0) {
                request.authorization = line.mid(colon + 1).trimmed();
            }
        }
        reply = m_answerer(request);
    }
    // Content-Length is always sent so a kept-alive client knows where each answer ends.
    socket->write("HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reason(reply.status) +
                  "\r\nContent-Type: " + reply.contentType + "\r\nContent-Length: " +
                  QByteArray::number(reply.body.size()) + "\r\nCache-Control: no-store\r\n\r\n" + reply.body);
}
