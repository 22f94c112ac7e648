/*
 * Drives a single connect run from request to connected or its end. connect declines while a job
 * is recorded or the state shows work in progress. It starts runConnect as a Job that holds only a
 * QPointer, and clears m_connectTask afterwards only if it still refers to that job. runConnect
 * owns the state machine while it installs, prepares configuration, updates the profile, records
 * the public address and starts the tunnel. Certain start failures get one profile repair.
 * Failures go to the cancellation road when stop was requested or the error is CancellationError,
 * otherwise to handleFailure; the simulated path walks the same states on timers.
 */
#include "Core/Tunnel/ConnectionController.h"

#include "Core/Concurrency/Sleep.h"
#include "Core/Diagnostics/LeakProbeService.h"
#include "Core/Tunnel/VPNManagerService.h"

using namespace std::chrono_literals;

QCoro::Task<void> ConnectionController::connect(bool allowFromReconnect)
{
    // A user connect drops any pending reconnect; the reconnect job calls with true so it does not
    // cancel itself.
    if (!allowFromReconnect) {
        cancelReconnect();
    }
    // A second request while a run exists returns at once rather than waiting for that run.
    if (m_connectTask.isValid()) {
        co_return;
    }
    using Kind = ConnectionState::Kind;
    switch (m_state.kind()) {
    case Kind::connected:
    case Kind::preparing:
    case Kind::downloadingConfig:
    case Kind::validatingConfig:
    case Kind::connecting:
    case Kind::disconnecting:
        co_return;
    // Only the reconnect job may connect out of reconnecting; a user request there is ignored.
    case Kind::reconnecting:
        if (!allowFromReconnect) {
            co_return;
        }
        break;
    case Kind::failed:
    case Kind::loggedOut:
    case Kind::idle:
    case Kind::helperRequired:
    case Kind::disconnected:
        break;
    }

    QPointer<ConnectionController> self(this);
    // The job holds only the QPointer, and runConnectTask is static, so a destroyed controller
    // ends the job without calling into it.
    const Job<void> run =
        Job<void>::start([self](std::stop_token stop) { return runConnectTask(self, std::move(stop)); });
    m_connectTask = run;
    co_await run;
    // A newer job may have replaced m_connectTask while this one ran; that one is left in place.
    if (self && m_connectTask == run) {
        m_connectTask = {};
    }
}

QCoro::Task<void> ConnectionController::runConnectTask(QPointer<ConnectionController> self,
                                                       std::stop_token stop)
{
    if (!self) {
        co_return;
    }
    auto run = self->runConnect(std::move(stop));
    co_await run;
}

QCoro::Task<void> ConnectionController::runConnect(std::stop_token stop)
{
    if (m_forceSimulated) {
        auto simulated = runSimulatedConnect(stop);
        co_await simulated;
        co_return;
    }

    QPointer<ConnectionController> self(this);
    // After every suspension: a controller that is gone ends the run without touching anything.
    const auto ensureAlive = [&self] {
        if (!self) {
            throw CancellationError();
        }
    };

    // While true, handleNEStatus ignores system status changes; finishConnected, handleFailure and
    // the disconnect paths clear it.
    m_ownsStateMachine = true;
    setState(ConnectionState::preparing());
    log(LogLine::Source::app, LogLine::Level::info, QStringLiteral("connect requested"));

    std::exception_ptr failure;
    try {
        auto install = m_vpnManager->installIfNeeded(stop);
        co_await install;
        ensureAlive();
        checkCancellation(stop);

        auto stage = prepareConfiguration(stop);
        const ProfileConfiguration profile = co_await stage;
        ensureAlive();

        auto update = m_vpnManager->updateConfiguration(profile.data, profile.preferredServerID,
                                                        profile.detailedLogs, profile.clashAPISecret, stop);
        co_await update;
        ensureAlive();
        checkCancellation(stop);

        auto preConnectIp = recordPreConnectIp(stop);
        co_await preConnectIp;
        ensureAlive();
        // An aborted lookup is swallowed like any failed one; the run must not start the tunnel after it.
        checkCancellation(stop);

        setState(ConnectionState::connecting());
        // The repair is only decided inside the handler and awaited outside it, because co_await
        // cannot appear in a catch block.
        bool repair = false;
        try {
            auto start = m_vpnManager->startTunnel();
            co_await start;
            ensureAlive();
            auto wait = waitForVPNStatus(TunnelStatus::connected, connectTimeout, stop);
            co_await wait;
        } catch (const VPNManagerError &error) {
            // A run asked to stop takes the cancellation road rather than a repair.
            if (!shouldRetryAfterProfileRepair(error) || stop.stop_requested()) {
                throw;
            }
            repair = true;
        }
        ensureAlive();
        if (repair) {
            auto repaired = repairProfileAndConnect(profile, stop);
            co_await repaired;
        } else {
            finishConnected();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Success needs nothing more, since finishConnected already released the state machine, and a
    // destroyed controller must not be touched.
    if (!self || !failure) {
        co_return;
    }

    bool cancelled = stop.stop_requested();
    try {
        std::rethrow_exception(failure);
    } catch (const CancellationError &) {
        cancelled = true;
    } catch (...) {
    }
    // Only a run nobody asked to stop ends in failed: a cancelled request may surface as any error.
    if (cancelled) {
        auto road = runCancellationRoad();
        co_await road;
    } else {
        handleFailure(failure);
    }
}

// Every error, cancellation included, is swallowed; the address is stored only when a lookup
// returned one and the controller still exists.
QCoro::Task<void> ConnectionController::recordPreConnectIp(std::stop_token stop)
{
    QPointer<ConnectionController> self(this);
    std::optional<QString> address;
    try {
        auto fetch = m_leakProbe->fetchPublicIp(false, std::move(stop));
        address = co_await fetch;
    } catch (...) {
        // Without it the probe later judges against an earlier address or none; the run goes on.
    }
    if (self && address) {
        m_leakProbe->setPreConnectIp(*address);
    }
}

// Shows connected before starting the probe, then releases ownership so later system status
// changes are mirrored again.
void ConnectionController::finishConnected()
{
    setState(ConnectionState::connected(currentMetadata()));
    log(LogLine::Source::app, LogLine::Level::info, QStringLiteral("connected"));
    startLeakProbe();
    m_ownsStateMachine = false;
}

void ConnectionController::startLeakProbe()
{
    const QPointer<LeakProbeService> probe(m_leakProbe);
    // The job's handle is discarded and its stop token ignored. The probe is passed as a parameter
    // to an immediately invoked coroutine so it lives in the coroutine frame; a capture would
    // dangle once the temporary lambda is gone.
    Job<void>::start([probe](std::stop_token) -> QCoro::Task<void> {
        return [](QPointer<LeakProbeService> probe) -> QCoro::Task<void> {
            if (probe) {
                auto refresh = probe->refresh();
                co_await refresh;
            }
        }(probe);
    });
}

// Waits 200, 300, 200 and then 400 ms, 1.1 s in all after the address lookup, before showing
// connected with mock metadata.
QCoro::Task<void> ConnectionController::runSimulatedConnect(std::stop_token stop)
{
    QPointer<ConnectionController> self(this);
    m_ownsStateMachine = true;
    setState(ConnectionState::preparing());
    log(LogLine::Source::app, LogLine::Level::info, QStringLiteral("connect requested"));
    // The leak probe judges a simulated tunnel as it does a real one: the address before, then after.
    auto preConnectIp = recordPreConnectIp(stop);
    co_await preConnectIp;
    if (!self) {
        co_return;
    }

    struct Step
    {
        Clock::Duration pause;
        ConnectionState next;
    };
    const Step steps[] = {
        {200ms, ConnectionState::downloadingConfig()},
        {300ms, ConnectionState::validatingConfig()},
        {200ms, ConnectionState::connecting()},
    };
    std::exception_ptr failure;
    try {
        for (const Step &step : steps) {
            auto pause = sleepFor(m_clock, step.pause, stop);
            co_await pause;
            if (!self) {
                co_return;
            }
            // A real run has installed the tunnel's profile once it is past preparing.
            m_simulatedProfileInstalled = true;
            setState(step.next);
        }
        auto last = sleepFor(m_clock, 400ms, stop);
        co_await last;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (failure) {
        // Only a sleep fails here, and only by cancellation.
        auto road = runCancellationRoad();
        co_await road;
        co_return;
    }
    setState(ConnectionState::connected(ConnectionMetadata::mock()));
    log(LogLine::Source::app, LogLine::Level::info, QStringLiteral("connected (simulated)"));
    startLeakProbe();
    m_ownsStateMachine = false;
}
