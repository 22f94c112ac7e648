/*
 * Fakes an HTTP or HTTPS service whose answers a test scripts per method and path. start() builds
 * a plain or a TLS httplib server and sends every path of five methods to handle(). handle()
 * records the request and takes the first queued answer for its key, else the standing scripted
 * one, else a 404. It may hold that answer until release(), then writes it out whole, endlessly or
 * cut off. m_mutex guards the script, the queues, the log and the release generation, and is
 * shared with the background server so held requests wait under it.
 */
#include "FakeSubscriptionService.h"

#include <httplib.h>

#include <openssl/bio.h>
#include <openssl/pem.h>

namespace {

// Parses one PEM object from memory with the given OpenSSL reader. The BIO only borrows pem's
// bytes and is freed before returning.
template <typename T, typename Read>
T *readPem(const QByteArray &pem, Read read)
{
    BIO *bio = BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size()));
    T *value = read(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    return value;
}

std::unique_ptr<httplib::Server> makeTlsServer(const QByteArray &certificatePem,
                                               const QByteArray &privateKeyPem)
{
    X509 *certificate = readPem<X509>(certificatePem, PEM_read_bio_X509);
    EVP_PKEY *key = readPem<EVP_PKEY>(privateKeyPem, PEM_read_bio_PrivateKey);
    // The server takes its own references.
    auto server = std::make_unique<httplib::SSLServer>(certificate, key);
    X509_free(certificate);
    EVP_PKEY_free(key);
    return server;
}

} // namespace

std::optional<QByteArray> FakeSubscriptionService::Request::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        // With duplicate headers, the first match in the order received is returned.
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return std::nullopt;
}

FakeSubscriptionService::FakeSubscriptionService() : m_tls(false) {}

FakeSubscriptionService::FakeSubscriptionService(const QByteArray &certificatePem,
                                                 const QByteArray &privateKeyPem)
    : m_tls(true), m_certificatePem(certificatePem), m_privateKeyPem(privateKeyPem)
{}

FakeSubscriptionService::~FakeSubscriptionService()
{
    stop();
}

int FakeSubscriptionService::start(int port)
{
    auto server =
        m_tls ? makeTlsServer(m_certificatePem, m_privateKeyPem) : std::make_unique<httplib::Server>();
    // If httplib reports the server as invalid, start() returns 0 without binding anything.
    if (!server->is_valid()) {
        return 0;
    }
    auto handler = [this](const httplib::Request &request, httplib::Response &response) {
        handle(&request, &response);
    };
    // An idle keep-alive connection holds stop() up for this long.
    server->set_keep_alive_timeout(1);
    // Headers and body go out in separate writes; without this each answer waits for a delayed ACK.
    server->set_tcp_nodelay(true);
    // A regex matching every path, so each request with one of these five methods reaches
    // handle().
    const char *any = ".*";
    server->Get(any, handler);
    server->Post(any, handler);
    server->Put(any, handler);
    server->Patch(any, handler);
    server->Delete(any, handler);
    // Returns the bound port, so a caller that asked for port 0 learns which port was chosen.
    return m_http.start(std::move(server), port) ? m_http.port() : 0;
}

void FakeSubscriptionService::stop()
{
    m_http.stop();
}

QUrl FakeSubscriptionService::baseURL() const
{
    // Before start() the port is 0, giving ":0" in the URL.
    return QUrl(QStringLiteral("%1://127.0.0.1:%2/api/v1/").arg(m_tls ? "https" : "http").arg(port()));
}

void FakeSubscriptionService::respond(const QByteArray &method, const QString &path, Response response)
{
    std::lock_guard lock(m_mutex);
    // Replaces any earlier standing answer for the same method and path.
    m_script[{method, path}] = std::move(response);
}

void FakeSubscriptionService::enqueue(const QByteArray &method, const QString &path, Response response)
{
    std::lock_guard lock(m_mutex);
    m_queued[{method, path}].append(std::move(response));
}

void FakeSubscriptionService::release()
{
    {
        std::lock_guard lock(m_mutex);
        // A counter rather than a flag releases only the requests already waiting. Each held
        // request compares against the generation it saw, so a request arriving after release() is
        // held again.
        ++m_releaseGeneration;
    }
    m_http.wakeHeld();
}

QList<FakeSubscriptionService::Request> FakeSubscriptionService::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::optional<FakeSubscriptionService::Request> FakeSubscriptionService::lastRequest() const
{
    std::lock_guard lock(m_mutex);
    if (m_requests.isEmpty()) {
        return std::nullopt;
    }
    return m_requests.last();
}

int FakeSubscriptionService::heldCount() const
{
    return m_http.heldRequests();
}

void FakeSubscriptionService::clearRequests()
{
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

void FakeSubscriptionService::handle(const void *rawRequest, void *rawResponse)
{
    // The two pointers are the httplib Request and Response passed by the handler set up in
    // start().
    const auto &request = *static_cast<const httplib::Request *>(rawRequest);
    auto &response = *static_cast<httplib::Response *>(rawResponse);

    Request recorded;
    // The request is copied out before the lock is taken, so the lock covers only shared state.
    recorded.method = QByteArray::fromStdString(request.method);
    recorded.path = QString::fromStdString(request.path);
    recorded.body = QByteArray::fromStdString(request.body);
    // The query is stored raw and undecoded, without the '?'; it stays empty when there is none.
    const auto queryStart = request.target.find('?');
    if (queryStart != std::string::npos) {
        recorded.query = QString::fromStdString(request.target.substr(queryStart + 1));
    }
    for (const auto &[name, value] : request.headers) {
        // httplib adds these itself; they were not sent.
        if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT") {
            continue;
        }
        recorded.headers.append({QByteArray::fromStdString(name), QByteArray::fromStdString(value)});
    }

    Response answer{404, R"({"error":"not_scripted"})"};
    {
        std::unique_lock lock(m_mutex);
        m_requests.append(recorded);
        const std::pair key{recorded.method, recorded.path};
        // An empty queue falls through to the standing script, and takeFirst() uses each queued
        // answer once.
        if (auto queued = m_queued.find(key); queued != m_queued.end() && !queued->second.isEmpty()) {
            answer = queued->second.takeFirst();
        } else if (const auto it = m_script.find(key); it != m_script.end()) {
            answer = it->second;
        }
        if (answer.hold) {
            // Answered as scripted either way, also when stop() ends the wait.
            const quint64 generation = m_releaseGeneration;
            // The generation was read under the same lock, so only a release() after this request
            // arrived ends its wait.
            m_http.hold(lock, [&] { return m_releaseGeneration != generation; });
        }
    }

    response.status = answer.status;
    for (const auto &[name, value] : answer.headers) {
        response.set_header(name.toStdString(), value.toStdString());
    }
    // endless is checked before dropConnection, so it wins when both are set.
    if (answer.endless) {
        const std::string chunk = answer.body.toStdString();
        response.set_chunked_content_provider(answer.contentType.toStdString(),
                                              [chunk](std::size_t, httplib::DataSink &sink) {
                                                  // Ends once a write fails: the client has gone.
                                                  return sink.write(chunk.data(), chunk.size());
                                              });
        return;
    }
    if (answer.dropConnection) {
        // Sends spaces, not the body's bytes: a 10-byte body announces 10 bytes and sends 5
        // spaces. The floor of 2 keeps an empty or 1-byte body announcing more than is sent, so
        // the body is still cut short.
        const std::string half(answer.body.size() / 2, ' ');
        const std::size_t length = std::max<std::size_t>(answer.body.size(), 2);
        response.set_content_provider(length, answer.contentType.toStdString(),
                                      [half](std::size_t offset, std::size_t, httplib::DataSink &sink) {
                                          if (offset == 0 && !half.empty()) {
                                              sink.write(half.data(), half.size());
                                          }
                                          return false; // closes the connection early
                                      });
        return;
    }
    // The normal case: the whole body in one answer with the scripted content type.
    response.set_content(answer.body.toStdString(), answer.contentType.toStdString());
}
