/*
 * Serves a fake engine API from a BackgroundHttpServer built in start(). Each request first passes
 * a pre-routing step that logs it, checks the bearer secret and, in silent mode, holds it. Only
 * then does it reach one of two GET routes, whose bodies are built from the current settings. One
 * mutex guards the settings and the request log and is also handed to the background server, so
 * held requests wait under the same lock the setters take. setKeepAlive() only has effect before
 * start(), because the keep-alive count is read there and nowhere else.
 */
#include "support/FakeEngineAPI.h"

#include <httplib.h>

#include <cstdio>

namespace {

std::string jsonString(const std::string &text)
{
    std::string out = "\"";
    // Iterating as unsigned char stops bytes of 0x80 and above, such as UTF-8 continuation bytes,
    // from comparing as negative and being escaped as control characters.
    for (const unsigned char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

} // namespace

FakeEngineAPI::FakeEngineAPI() = default;

FakeEngineAPI::~FakeEngineAPI()
{
    stop();
}

bool FakeEngineAPI::start(int port)
{
    auto server = std::make_unique<httplib::Server>();
    // Without keep-alive a connection closes after its one answer, so that stop() never waits for an idle
    // one. The wait for that answer's request stays long: a zero wait closed, unanswered, every connection
    // whose request had not arrived yet, which a loaded machine saw as the engine failing a poll.
    server->set_keep_alive_max_count(m_keepAlive ? CPPHTTPLIB_KEEPALIVE_MAX_COUNT : 1);
    server->set_keep_alive_timeout(5);

    // Logs every request and applies the secret check and silent mode before any route runs.
    server->set_pre_routing_handler([this](const httplib::Request &req, httplib::Response &res) {
        // A unique_lock rather than a lock_guard, because hold() needs a lock it can release while
        // it waits.
        std::unique_lock lock(m_mutex);
        // The request is logged before the secret check, so rejected requests also show up in
        // requests() and requestCount().
        Request logged{req.method, req.path, std::nullopt, std::chrono::steady_clock::now()};
        if (req.has_header("Authorization")) {
            logged.authorization = req.get_header_value("Authorization");
        }
        m_requests.push_back(logged);
        // An empty secret turns the check off. A missing header leaves authorization empty, which
        // never equals the expected string, so that request gets 401.
        if (!m_secret.empty() && logged.authorization != "Bearer " + m_secret) {
            res.status = 401;
            res.set_content(R"({"message":"Unauthorized"})", "application/json");
            return httplib::Server::HandlerResponse::Handled;
        }
        // If hold() gives up without silence having ended, the request is answered with 503 and
        // never reaches a route.
        if (m_silent && !m_http.hold(lock, [this] { return !m_silent; })) {
            res.status = 503;
            return httplib::Server::HandlerResponse::Handled;
        }
        // Unhandled lets httplib go on to the route handlers registered below.
        return httplib::Server::HandlerResponse::Unhandled;
    });

    // Builds one handler per path from a member-function pointer for the normal body, so both
    // routes share the status override and the raw-body replacement.
    auto serve = [this](const std::string &path, auto bodyOf) {
        return [this, path, bodyOf](const httplib::Request &, httplib::Response &res) {
            const std::lock_guard lock(m_mutex);
            const Route &r = route(path);
            // Status 0 and 200 both mean the normal answer; any other, e.g. 500, is sent with a
            // fixed error body and ignores any raw body.
            if (r.status != 0 && r.status != 200) {
                res.status = r.status;
                res.set_content(R"({"message":"fake error"})", "application/json");
                return;
            }
            res.status = 200;
            // A raw body, when set, wins over the generated one.
            res.set_content(r.rawBody ? *r.rawBody : (this->*bodyOf)(), "application/json");
        };
    };
    server->Get(outboundPath, serve(outboundPath, &FakeEngineAPI::outboundBody));
    server->Get(trafficPath, serve(trafficPath, &FakeEngineAPI::trafficBody));

    // False when the background server cannot bind the port.
    return m_http.start(std::move(server), port);
}

void FakeEngineAPI::stop()
{
    m_http.stop();
}

bool FakeEngineAPI::isRunning() const
{
    return m_http.isRunning();
}

std::string FakeEngineAPI::baseURL() const
{
    // Always the loopback address; before start() the port part is 0.
    return "http://127.0.0.1:" + std::to_string(port());
}

void FakeEngineAPI::setKeepAlive(bool keepAlive)
{
    m_keepAlive = keepAlive;
}

void FakeEngineAPI::setSecret(std::string secret)
{
    const std::lock_guard lock(m_mutex);
    m_secret = std::move(secret);
}

void FakeEngineAPI::setNow(std::optional<std::string> tag)
{
    const std::lock_guard lock(m_mutex);
    m_now = std::move(tag);
}

void FakeEngineAPI::omitNow(bool omit)
{
    const std::lock_guard lock(m_mutex);
    m_omitNow = omit;
}

void FakeEngineAPI::setTotals(std::int64_t uploadTotal, std::int64_t downloadTotal)
{
    const std::lock_guard lock(m_mutex);
    m_uploadTotal = uploadTotal;
    m_downloadTotal = downloadTotal;
}

void FakeEngineAPI::addTraffic(std::int64_t upload, std::int64_t download)
{
    const std::lock_guard lock(m_mutex);
    m_uploadTotal += upload;
    m_downloadTotal += download;
}

void FakeEngineAPI::setStatus(const std::string &path, int status)
{
    const std::lock_guard lock(m_mutex);
    route(path).status = status;
}

void FakeEngineAPI::setRawBody(const std::string &path, std::optional<std::string> body)
{
    const std::lock_guard lock(m_mutex);
    route(path).rawBody = std::move(body);
}

void FakeEngineAPI::setSilent(bool silent)
{
    {
        const std::lock_guard lock(m_mutex);
        m_silent = silent;
    }
    // Wakes held requests after the lock is released, so that they recheck m_silent.
    m_http.wakeHeld();
}

int FakeEngineAPI::heldRequests() const
{
    return m_http.heldRequests();
}

std::vector<FakeEngineAPI::Request> FakeEngineAPI::requests() const
{
    const std::lock_guard lock(m_mutex);
    return m_requests;
}

std::size_t FakeEngineAPI::requestCount(const std::string &path) const
{
    const std::lock_guard lock(m_mutex);
    std::size_t n = 0;
    for (const auto &r : m_requests) {
        n += r.path == path ? 1 : 0;
    }
    return n;
}

void FakeEngineAPI::clearRequests()
{
    const std::lock_guard lock(m_mutex);
    m_requests.clear();
}

FakeEngineAPI::Route &FakeEngineAPI::route(const std::string &path)
{
    // Only outboundPath is matched; every other path, not just trafficPath, selects the traffic
    // route.
    return path == outboundPath ? m_outboundRoute : m_trafficRoute;
}

std::string FakeEngineAPI::outboundBody() const
{
    // The shape of the engine's selector group; only "now" matters to the client.
    std::string body = R"({"type":"URLTest","name":"auto")";
    // omitNow removes the key altogether; otherwise an unset tag gives "now":null.
    if (!m_omitNow) {
        body += ",\"now\":" + (m_now ? jsonString(*m_now) : std::string("null"));
    }
    // "all" holds the tag alone, or is empty when no tag is set; e.g. setNow("proxy-a") gives
    // {"type":"URLTest","name":"auto","now":"proxy-a","all":["proxy-a"],"history":[]}.
    body += ",\"all\":[" + (m_now ? jsonString(*m_now) : std::string()) + "],\"history\":[]}";
    return body;
}

std::string FakeEngineAPI::trafficBody() const
{
    // The route handler calls this under m_mutex, so both totals come from the same moment.
    return R"({"downloadTotal":)" + std::to_string(m_downloadTotal) + R"(,"uploadTotal":)" +
           std::to_string(m_uploadTotal) + R"(,"connections":[],"memory":0})";
}
