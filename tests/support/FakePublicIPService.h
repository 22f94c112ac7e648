#pragma once

#include "support/BackgroundHttpServer.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

// The public-IP lookup service and the IP geolocation service in one server on 127.0.0.1, on its own
// thread. The lookup answers at "/" (publicIPURL()), the geolocation service under "/geo/"
// (geolocationURL()). Setters may be called from any thread while it runs.
class FakePublicIPService
{
public:
    enum class Service { publicIP, geolocation };

    struct Request
    {
        Service service;
        std::string path;
        // Query items in the order sent.
        std::vector<std::pair<std::string, std::string>> query;
        std::string userAgent;
    };

    FakePublicIPService();
    ~FakePublicIPService();
    FakePublicIPService(const FakePublicIPService &) = delete;
    FakePublicIPService &operator=(const FakePublicIPService &) = delete;

    // Binds a free port on 127.0.0.1 and starts serving.
    bool start();
    void stop();
    int port() const { return m_http.port(); }
    std::string publicIPURL() const;
    std::string geolocationURL() const;

    // The status and body a service answers with.
    void setAnswer(Service service, int status, std::string body);
    // While silent, the service's requests are held without an answer (until released or stopped).
    void setSilent(Service service, bool silent);
    int heldRequests() const;

    std::vector<Request> requests() const;
    std::size_t requestCount(Service service) const;

private:
    struct Route
    {
        int status = 200;
        std::string body;
        bool silent = false;
    };
    Route &route(Service service) { return service == Service::publicIP ? m_publicIP : m_geolocation; }

    mutable std::mutex m_mutex;
    BackgroundHttpServer m_http{m_mutex};
    Route m_publicIP{200, R"({"ip":"203.0.113.7"})"};
    Route m_geolocation{200, "Germany\n"};
    std::vector<Request> m_requests;
};
