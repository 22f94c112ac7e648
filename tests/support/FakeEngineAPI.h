#pragma once

#include "support/BackgroundHttpServer.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// A stand-in for the tunnel engine's local HTTP API on 127.0.0.1: "/proxies/auto" (the automatic
// selector and its current outbound) and "/connections" (the traffic counters), guarded by a bearer
// secret. It serves on its own thread, so it works with or without a test framework, and every
// setter may be called from any thread while it runs.
class FakeEngineAPI
{
public:
    static constexpr int defaultPort = 9095;
    static constexpr const char *outboundPath = "/proxies/auto";
    static constexpr const char *trafficPath = "/connections";

    struct Request
    {
        std::string method;
        std::string path;
        // The "Authorization" header as sent, or nothing when it was absent.
        std::optional<std::string> authorization;
        std::chrono::steady_clock::time_point receivedAt;
    };

    FakeEngineAPI();
    ~FakeEngineAPI();
    FakeEngineAPI(const FakeEngineAPI &) = delete;
    FakeEngineAPI &operator=(const FakeEngineAPI &) = delete;

    // Binds 127.0.0.1:port (0 picks any free port) and starts serving. False when the port is taken.
    bool start(int port = 0);
    // Releases hanging requests, stops serving and joins the thread. Safe to call twice.
    void stop();
    bool isRunning() const;
    // The bound port (0 before start()).
    int port() const { return m_http.port(); }
    // "http://127.0.0.1:<port>", without a trailing slash.
    std::string baseURL() const;

    // Before start(): keep idle connections open for 5 s, as a real engine does. Off by default, so that
    // stop() returns at once; with it on, stop() may wait for idle connections to time out.
    void setKeepAlive(bool keepAlive);

    // Requests must carry "Authorization: Bearer <secret>", else they get 401. Empty: no check.
    void setSecret(std::string secret);

    // The outbound the selector reports as "now"; nothing sends "now": null.
    void setNow(std::optional<std::string> tag);
    // Leaves "now" out of the answer entirely.
    void omitNow(bool omit);
    void setTotals(std::int64_t uploadTotal, std::int64_t downloadTotal);
    void addTraffic(std::int64_t upload, std::int64_t download);

    // Answers every request on path with this status (and a small error body) instead of the normal
    // answer; 0 restores the normal answer. Applied after the secret check.
    void setStatus(const std::string &path, int status);
    // Replaces the body of path's 200 answer by these bytes (for malformed answers); nothing restores it.
    void setRawBody(const std::string &path, std::optional<std::string> body);
    // While silent, requests are accepted and then held without an answer until silence ends or the
    // server stops (a hung engine).
    void setSilent(bool silent);
    // How many requests are currently held by silent mode.
    int heldRequests() const;

    std::vector<Request> requests() const;
    std::size_t requestCount(const std::string &path) const;
    void clearRequests();

private:
    struct Route
    {
        int status = 0;
        std::optional<std::string> rawBody;
    };

    Route &route(const std::string &path);
    std::string outboundBody() const;
    std::string trafficBody() const;

    bool m_keepAlive = false;

    mutable std::mutex m_mutex;
    BackgroundHttpServer m_http{m_mutex};
    bool m_silent = false;
    std::string m_secret;
    std::optional<std::string> m_now = std::string("direct");
    bool m_omitNow = false;
    std::int64_t m_uploadTotal = 0;
    std::int64_t m_downloadTotal = 0;
    Route m_outboundRoute;
    Route m_trafficRoute;
    std::vector<Request> m_requests;
};
