/*
 * Serves both fake services from one httplib server. Each request is logged with its service, its
 * path, its query items in order and its User-Agent. It is then held while its service is silent,
 * or else answered with that service's current status and body. m_mutex guards the routes and the
 * log and is shared with the background server, so held requests wait under it.
 */
#include "support/FakePublicIPService.h"

#include <httplib.h>

FakePublicIPService::FakePublicIPService() = default;

FakePublicIPService::~FakePublicIPService()
{
    stop();
}

bool FakePublicIPService::start()
{
    auto server = std::make_unique<httplib::Server>();
    server->set_keep_alive_timeout(1);

    auto handler = [this](Service service) {
        return [this, service](const httplib::Request &req, httplib::Response &res) {
            // A unique_lock, because hold() must be able to release it while waiting.
            std::unique_lock lock(m_mutex);
            Request logged{service, req.path, {}, req.get_header_value("User-Agent")};
            // The raw target keeps the order of the query items, which the parsed map loses.
            const auto question = req.target.find('?');
            if (question != std::string::npos) {
                std::string rest = req.target.substr(question + 1);
                std::size_t start = 0;
                // Splits at '&' and then at the first '='. An item without '=' gets an empty
                // value, empty items are kept and nothing is percent-decoded; e.g. "a=1&&b" gives
                // (a,1), (,), (b,), and a bare '?' records one empty pair.
                while (start <= rest.size()) {
                    const auto end = rest.find('&', start);
                    const std::string item =
                        rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
                    const auto eq = item.find('=');
                    logged.query.emplace_back(item.substr(0, eq),
                                              eq == std::string::npos ? std::string() : item.substr(eq + 1));
                    if (end == std::string::npos) {
                        break;
                    }
                    start = end + 1;
                }
            }
            m_requests.push_back(logged);
            // If hold() ends without the silence ending, the request gets 503.
            if (route(service).silent &&
                !m_http.hold(lock, [this, service] { return !route(service).silent; })) {
                res.status = 503;
                return;
            }
            // Status and body are read after any hold, so a setAnswer() made while a request is
            // held applies to that request.
            res.status = route(service).status;
            res.set_content(route(service).body, "text/plain");
        };
    };
    server->Get("/", handler(Service::publicIP));
    // Any path beginning with "/geo/" goes to the geolocation service; "/" alone goes to the
    // lookup.
    server->Get(R"(/geo/.*)", handler(Service::geolocation));

    return m_http.start(std::move(server));
}

void FakePublicIPService::stop()
{
    m_http.stop();
}

std::string FakePublicIPService::publicIPURL() const
{
    return "http://127.0.0.1:" + std::to_string(port());
}

std::string FakePublicIPService::geolocationURL() const
{
    return publicIPURL() + "/geo/";
}

void FakePublicIPService::setAnswer(Service service, int status, std::string body)
{
    const std::lock_guard lock(m_mutex);
    route(service).status = status;
    route(service).body = std::move(body);
}

void FakePublicIPService::setSilent(Service service, bool silent)
{
    {
        const std::lock_guard lock(m_mutex);
        route(service).silent = silent;
    }
    // Wakes held requests after unlocking, so they recheck their service's silent flag.
    m_http.wakeHeld();
}

int FakePublicIPService::heldRequests() const
{
    return m_http.heldRequests();
}

std::vector<FakePublicIPService::Request> FakePublicIPService::requests() const
{
    const std::lock_guard lock(m_mutex);
    return m_requests;
}

std::size_t FakePublicIPService::requestCount(Service service) const
{
    const std::lock_guard lock(m_mutex);
    std::size_t n = 0;
    for (const auto &r : m_requests) {
        n += r.service == service ? 1 : 0;
    }
    return n;
}
