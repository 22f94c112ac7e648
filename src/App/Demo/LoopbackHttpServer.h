#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QUrlQuery>

#include <functional>

class QTcpSocket;

// A small HTTP/1.1 server on 127.0.0.1 for the demo's simulated services: it reads GET requests (kept-alive
// connections included), hands each to the answerer and writes back what it gives. Main thread only.
class LoopbackHttpServer : public QObject
{
    Q_OBJECT

public:
    struct Request
    {
        QString path;
        QUrlQuery query;
        // The "Authorization" header's value; empty when absent.
        QByteArray authorization;
    };
    struct Answer
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType = QByteArrayLiteral("application/json");
    };
    using Answerer = std::function<Answer(const Request &)>;

    // A request head longer than this is no request of ours: the connection is closed.
    static constexpr qsizetype maxHeadBytes = 16 * 1024;
    // While this much of a connection's answers waits to be sent, its further requests are left unread:
    // a peer that sends and does not read cannot make the server buffer without end.
    static constexpr qint64 maxUnsentBytes = 64 * 1024;

    explicit LoopbackHttpServer(Answerer answerer, QObject *parent = nullptr);
    ~LoopbackHttpServer() override;

    // Listens on a free port of 127.0.0.1; false when none could be bound.
    bool listen();
    // "http://127.0.0.1:<port>", without a trailing slash.
    QString baseURL() const;

private:
    friend class LoopbackHttpServerTestAccess;

    void accept();
    void serve(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const QByteArray &head);

    Answerer m_answerer;
    // Each open connection's unanswered bytes; ahead of the server, whose connections end with it.
    QHash<QTcpSocket *, QByteArray> m_pending;
    QTcpServer m_server;
};
