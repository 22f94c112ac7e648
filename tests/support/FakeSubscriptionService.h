#pragma once

#include "support/BackgroundHttpServer.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <map>
#include <mutex>
#include <optional>

// A stand-in for the subscription service on 127.0.0.1: it records every request and answers as the
// test scripted it. Answers are scripted per method and path; an unscripted request gets 404 with
// {"error":"not_scripted"}. Runs its own threads; safe to script and read from the test's thread.
// Destroy the client's QNetworkAccessManager first: stop() waits up to a second for idle connections.
class FakeSubscriptionService
{
public:
    struct Request
    {
        QByteArray method;
        QString path;
        QString query;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;

        // Header names compare without regard to case.
        std::optional<QByteArray> header(const QByteArray &name) const;
    };

    struct Response
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        // Keep the request open until release() or stop(): for time-outs and cancellation.
        bool hold = false;
        // Send the status line and half the announced body, then drop the connection.
        bool dropConnection = false;
        // Further answer headers, such as "Location".
        QList<QPair<QByteArray, QByteArray>> headers = {};
        // Send the body over and over, chunked and without end, until the client goes away.
        bool endless = false;
    };

    // HTTP. With a certificate and key (PEM), HTTPS instead.
    FakeSubscriptionService();
    FakeSubscriptionService(const QByteArray &certificatePem, const QByteArray &privateKeyPem);
    ~FakeSubscriptionService();

    FakeSubscriptionService(const FakeSubscriptionService &) = delete;
    FakeSubscriptionService &operator=(const FakeSubscriptionService &) = delete;

    // Listens on 127.0.0.1:port (0 picks a free port); returns the port, or 0 on failure.
    int start(int port = 0);
    void stop();
    // 0 while not serving.
    int port() const { return m_http.port(); }
    // "http(s)://127.0.0.1:<port>/api/v1/".
    QUrl baseURL() const;

    // Answers every later request with this method and path (the full path, e.g. "/api/v1/servers").
    void respond(const QByteArray &method, const QString &path, Response response);
    // Answers the next request with this method and path once; queued answers go first, in order,
    // before the standing one of respond().
    void enqueue(const QByteArray &method, const QString &path, Response response);
    // Releases the requests held so far.
    void release();

    QList<Request> requests() const;
    std::optional<Request> lastRequest() const;
    // Requests that are waiting in a held answer.
    int heldCount() const;
    void clearRequests();

private:
    void handle(const void *request, void *response);

    bool m_tls;
    QByteArray m_certificatePem;
    QByteArray m_privateKeyPem;

    mutable std::mutex m_mutex;
    BackgroundHttpServer m_http{m_mutex};
    std::map<std::pair<QByteArray, QString>, Response> m_script;
    std::map<std::pair<QByteArray, QString>, QList<Response>> m_queued;
    QList<Request> m_requests;
    quint64 m_releaseGeneration = 0;
};
