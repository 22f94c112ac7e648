#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace httplib {
class Server;
}

// Serves a cpp-httplib server on 127.0.0.1 on a thread of its own, from start() until stop(), and holds
// requests without an answer for fakes that play a hung service. The fake's own mutex guards both the
// held requests and the state of the fake that decides when they go.
class BackgroundHttpServer
{
public:
    explicit BackgroundHttpServer(std::mutex &mutex);
    ~BackgroundHttpServer();
    BackgroundHttpServer(const BackgroundHttpServer &) = delete;
    BackgroundHttpServer &operator=(const BackgroundHttpServer &) = delete;

    // Binds 127.0.0.1:port (0 picks any free port) and returns once the server listens: a server that is
    // not listening yet ignores stop(), and its thread would then never end. False while already serving
    // and when the port is taken.
    bool start(std::unique_ptr<httplib::Server> server, int port = 0);
    // Releases the held requests, stops serving and joins the thread. Safe to call twice.
    void stop();
    bool isRunning() const { return m_server != nullptr; }
    // The bound port; 0 while not serving.
    int port() const { return m_port; }

    // From a handler that holds lock on the fake's mutex: holds the request until released() or until
    // stop(). False when stop() ended it: the handler must then answer at once, or the server cannot shut
    // down.
    bool hold(std::unique_lock<std::mutex> &lock, const std::function<bool()> &released);
    // After the fake changed, under its mutex, what released() looks at.
    void wakeHeld();
    // How many requests are held now.
    int heldRequests() const;

private:
    std::mutex &m_mutex;
    std::condition_variable m_release;
    bool m_stopping = false;
    int m_held = 0;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
};
