#include "ConnectedClient.h"

#include "App/AppState.h"
#include "App/ClientProgram.h"
#include "LoopbackGuard.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

namespace {

// Walks the client to a connected tunnel with the starters the screens call, one step per look, and
// stops looking once connected, so nothing of the bench runs while it is measured.
class Driver
{
public:
    explicit Driver(AppState &state) : m_state(state)
    {
        QObject::connect(&m_look, &QTimer::timeout, [this] { step(); });
        m_look.start(100);
    }

private:
    enum class Stage { signIn, loadDashboard, connect, connected };

    void step()
    {
        switch (m_stage) {
        case Stage::signIn:
            // The first-run card would cover the dashboard.
            m_state.setHasOnboarded(true);
            m_state.startLogin(QStringLiteral("idle-bench@example.com"), QStringLiteral("idle-bench"));
            m_stage = Stage::loadDashboard;
            break;
        case Stage::loadDashboard:
            if (m_state.isLoggedIn() && !m_state.servers().isEmpty() && !m_state.isRefreshingDashboard()) {
                m_state.startConnect();
                m_stage = Stage::connect;
            }
            break;
        case Stage::connect:
            if (m_state.connectionState().kind() == ConnectionState::Kind::connected) {
                m_look.stop();
                m_stage = Stage::connected;
                std::printf("%s\n", connectedLine);
                std::fflush(stdout);
            }
            break;
        case Stage::connected:
            break;
        }
    }

    AppState &m_state;
    QTimer m_look;
    Stage m_stage = Stage::signIn;
};

} // namespace

int runConnectedClient(int argc, char **argv)
{
    QApplication application(argc, argv);
    ClientProgram::prepare();
    auto started = ClientProgram::start(application, {.demo = true});
    if (const ClientProgram::ExitCode *code = std::get_if<ClientProgram::ExitCode>(&started)) {
        return *code;
    }
    Driver driver(std::get<std::unique_ptr<ClientProgram>>(started)->state());
    const int code = application.exec();
    return LoopbackGuard::everRefused() ? 1 : code;
}
