/*
 * Runs a cpp-httplib server on its own thread, bound to 127.0.0.1. Handlers can park requests on a
 * condition variable that waits on the fake's own mutex, until released() holds or stop() wakes
 * them with m_stopping set.
 */
#include "support/BackgroundHttpServer.h"

#include <httplib.h>

#include <chrono>

BackgroundHttpServer::BackgroundHttpServer(std::mutex &mutex) : m_mutex(mutex) {}

BackgroundHttpServer::~BackgroundHttpServer()
{
    stop();
}

bool BackgroundHttpServer::start(std::unique_ptr<httplib::Server> server, int port)
{
    if (m_server) {
        return false;
    }
    {
        const std::lock_guard lock(m_mutex);
        // Reset under the mutex, because held handlers read m_stopping while holding it.
        m_stopping = false;
    }
    int bound = -1;
    if (port == 0) {
        bound = server->bind_to_any_port("127.0.0.1");
    } else if (server->bind_to_port("127.0.0.1", port)) {
        bound = port;
    }
    // bind_to_any_port returns -1 on failure, and a taken fixed port leaves bound at -1 as well.
    if (bound <= 0) {
        return false;
    }
    m_port = bound;
    m_server = std::move(server);
    m_thread = std::thread([server = m_server.get()] { server->listen_after_bind(); });
    // Spin until the server is listening: stop() on a server not yet running is ignored, and join
    // would then wait forever.
    while (!m_server->is_running()) {
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
}

void BackgroundHttpServer::stop()
{
    if (!m_server) {
        return;
    }
    {
        const std::lock_guard lock(m_mutex);
        // The flag is set under the mutex before the wake, so each held handler returns false and
        // answers; only then can the server stop and the thread be joined.
        m_stopping = true;
    }
    m_release.notify_all();
    m_server->stop();
    m_thread.join();
    m_server.reset();
    m_port = 0;
}

bool BackgroundHttpServer::hold(std::unique_lock<std::mutex> &lock, const std::function<bool()> &released)
{
    // m_held is changed under the caller's lock on the same mutex that heldRequests() takes.
    ++m_held;
    m_release.wait(lock, [&] { return released() || m_stopping; });
    --m_held;
    return !m_stopping;
}

void BackgroundHttpServer::wakeHeld()
{
    m_release.notify_all();
}

int BackgroundHttpServer::heldRequests() const
{
    // This locks the fake's mutex, which is not recursive, so it must not be called while that
    // lock is held.
    const std::lock_guard lock(m_mutex);
    return m_held;
}
