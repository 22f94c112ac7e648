#pragma once

#include "Core/Network/HttpAnswerReader.h"

#include <QList>
#include <QObject>
#include <QTcpSocket>
#include <QUrl>

#include <optional>
#include <utility>

// One HTTP/1.1 GET over a plain socket on the calling thread, for a local service polled often: no
// helper thread to hop to, no name look-up for an address, no cache, and the connection closes after the
// answer. It has no time-out of its own; the owner ends it (by destroying it) when it has waited enough.
class LoopbackGet : public QObject
{
    Q_OBJECT

public:
    struct Answer
    {
        int status = 0;
        QByteArray body;
    };
    using Headers = QList<std::pair<QByteArray, QByteArray>>;

    LoopbackGet(QUrl url, Headers headers, qint64 maxBodyBytes, QObject *parent = nullptr);
    ~LoopbackGet() override;

    // Connects and sends; finished() follows on a later turn, once.
    void start();

signals:
    // The answer, or nothing when the connection failed, the answer was malformed or over the limit.
    void finished(std::optional<LoopbackGet::Answer> answer);

private:
    void send();
    void read();
    void finish();

    QUrl m_url;
    Headers m_headers;
    QTcpSocket m_socket;
    HttpAnswerReader m_reader;
    bool m_finished = false;
};
