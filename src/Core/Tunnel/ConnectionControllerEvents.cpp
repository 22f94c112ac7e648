#include "Core/Tunnel/ConnectionController.h"

#include "Core/Concurrency/Sleep.h"
#include "Core/Network/NetworkMonitor.h"
#include "Core/Tunnel/VPNManagerService.h"

using namespace std::chrono_literals;

namespace {

ConnectionState systemReasserting()
{
    return ConnectionState::reconnecting(QStringLiteral("system reasserting"));
}

} // namespace

QCoro::Task<void> ConnectionController::cancelConnectAndWait()
{
    const Job<void> run = m_connectTask;
    cancelConnect();
    if (run.isValid()) {
        co_await run;
    }
}

QCoro::Task<void> ConnectionController::toggle()
{
    // While the system re-establishes the tunnel there is no run or reconnect of ours to cancel: the tap
    // means stop, and only a disconnect takes the tunnel down instead of showing it down while it returns.
    if (m_state == systemReasserting() && !m_connectTask.isValid() && !m_reconnectTask.isValid()) {
        auto disconnecting = disconnect();
        co_await disconnecting;
        co_return;
    }
    if (m_state.isBusy()) {
        auto cancelling = cancelConnectAndWait();
        co_await cancelling;
        co_return;
    }
    if (m_state.kind() == ConnectionState::Kind::connected) {
        auto disconnecting = disconnect();
        co_await disconnecting;
        co_return;
    }
    auto connecting = connect(false);
    co_await connecting;
}

QCoro::Task<void> ConnectionController::disconnect()
{
    const bool wasReconnecting = m_state.kind() == ConnectionState::Kind::reconnecting;
    cancelReconnect();
    if (m_state.isBusy()) {
        // The run's own cancellation handling moves the state on.
        auto cancelling = cancelConnectAndWait();
        co_await cancelling;
        co_return;
    }
    // A tunnel the system is still re-establishing is taken down too: only showing it disconnected would
    // leave it running, and it would come back as connected on its own.
    const TunnelStatus status = m_vpnManager->status();
    const bool tunnelStillUp = wasReconnecting && !m_forceSimulated && status != TunnelStatus::disconnected &&
                               status != TunnelStatus::invalid;
    if (m_state.kind() != ConnectionState::Kind::connected && !tunnelStillUp) {
        co_return;
    }

    QPointer<ConnectionController> self(this);
    m_ownsStateMachine = true;
    setState(ConnectionState::disconnecting());
    log(LogLine::Source::app, LogLine::Level::info, QStringLiteral("disconnect requested"));
    if (m_forceSimulated) {
        try {
            auto pause = sleepFor(m_clock, 200ms, m_lifetime.get_token());
            co_await pause;
        } catch (const CancellationError &) {
            // An interrupted pause counts as finished.
        }
        if (!self) {
            co_return;
        }
        setState(ConnectionState::disconnected());
        log(LogLine::Source::app, LogLine::Level::info, QStringLiteral("disconnected (simulated)"));
        m_ownsStateMachine = false;
        co_return;
    }
    auto stopping = stopTunnelThenShowDisconnected(QStringLiteral("disconnected"));
    co_await stopping;
}

void ConnectionController::handleNEStatus(TunnelStatus status)
{
    if (m_ownsStateMachine) {
        return;
    }
    switch (status) {
    case TunnelStatus::invalid:
    case TunnelStatus::disconnected:
        // A tunnel the system took down is not brought back. One the system was re-establishing counts
        // as shown connected: otherwise "reconnecting" would stay on screen with nothing reconnecting.
        if (m_state.kind() == ConnectionState::Kind::connected || m_state == systemReasserting()) {
            setState(ConnectionState::disconnected());
        }
        return;
    case TunnelStatus::reasserting:
        setState(systemReasserting());
        return;
    case TunnelStatus::connected:
        // A connection already shown keeps its time.
        if (m_state.kind() != ConnectionState::Kind::connected) {
            setState(ConnectionState::connected(currentMetadata()));
        }
        return;
    case TunnelStatus::connecting:
    case TunnelStatus::disconnecting:
        return;
    }
}

void ConnectionController::handleNetworkChange(const NetworkPath &path)
{
    // Every satisfied path counts, a repeat of the same one included.
    if (m_state.kind() == ConnectionState::Kind::connected && path.status == NetworkPath::Status::satisfied) {
        scheduleReconnect(QStringLiteral("network changed"), networkChangeDebounce);
    }
}

void ConnectionController::scheduleReconnect(const QString &reason, Clock::Duration debounce)
{
    if (!m_autoReconnectEnabled()) {
        return;
    }
    if (m_state.kind() != ConnectionState::Kind::connected) {
        return;
    }
    if (m_reconnectTask.isValid()) {
        // The pending attempt keeps its own timer.
        log(LogLine::Source::system, LogLine::Level::debug,
            reason + QStringLiteral("; reconnect already pending"));
        return;
    }
    m_reconnectPreviousMetadata = *m_state.metadata();
    m_reconnectGeneration += 1;
    const std::int64_t generation = m_reconnectGeneration;
    setState(ConnectionState::reconnecting(reason));
    log(LogLine::Source::system, LogLine::Level::info, reason + QStringLiteral("; reconnecting"));

    QPointer<ConnectionController> self(this);
    m_reconnectTask = Job<void>::start([self, debounce, generation](std::stop_token stop) {
        return runReconnect(self, debounce, generation, std::move(stop));
    });
}

QCoro::Task<void> ConnectionController::runReconnect(QPointer<ConnectionController> self,
                                                     Clock::Duration debounce, std::int64_t generation,
                                                     std::stop_token stop)
{
    if (!self) {
        co_return;
    }
    bool interrupted = false;
    try {
        auto pause = sleepFor(self->m_clock, debounce, stop);
        co_await pause;
    } catch (const CancellationError &) {
        interrupted = true;
    }
    // A cancelled or superseded attempt does nothing.
    if (interrupted || !self || self->m_reconnectGeneration != generation ||
        !self->m_reconnectTask.isValid()) {
        co_return;
    }
    self->m_vpnManager->stop();
    auto stopped = self->waitForVPNStop(stopTimeout, stop);
    co_await stopped;
    if (!self) {
        co_return;
    }
    if (!stop.stop_requested()) {
        auto connecting = self->connect(true);
        co_await connecting;
    }
    if (self && self->m_reconnectGeneration == generation) {
        self->m_reconnectTask = {};
        self->m_reconnectPreviousMetadata.reset();
    }
}
