#include "support/BackgroundHttpServer.h"

#include <httplib.h>

#include <chrono>

BackgroundHttpServer::BackgroundHttpServer(std::unique_ptr<httplib::Server> server)
    : m_server(std::move(server))
{
    m_thread = std::thread([server = m_server.get()] { server->listen_after_bind(); });
    while (!m_server->is_running()) {
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

BackgroundHttpServer::~BackgroundHttpServer()
{
    m_server->stop();
    m_thread.join();
}
