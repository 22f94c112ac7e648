#pragma once

#include <memory>
#include <thread>

namespace httplib {
class Server;
}

// Serves a cpp-httplib server that is already bound to its port on a thread of its own, from
// construction until destruction. Handlers that hold requests must be released before destruction.
class BackgroundHttpServer
{
public:
    // Returns once the server listens: a server that is not listening yet ignores stop(), and its
    // thread would then never end.
    explicit BackgroundHttpServer(std::unique_ptr<httplib::Server> server);
    // Stops serving and joins the thread.
    ~BackgroundHttpServer();
    BackgroundHttpServer(const BackgroundHttpServer &) = delete;
    BackgroundHttpServer &operator=(const BackgroundHttpServer &) = delete;

private:
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
};
