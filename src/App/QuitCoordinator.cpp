/*
 * Routes every quit through quitDecision and a phase: running, held while the quit card waits, or
 * ending once the process is on its way out. Interface requests, Quit events caught by the filter
 * and the session manager all go through applicationShouldTerminate, and the card's answer settles
 * a held quit. A termination signal skips the card, bounds the tunnel's teardown with a timer, and
 * ends the process through terminate(), which runs its callback only once.
 */
#include "App/QuitCoordinator.h"

#include "App/TerminationSignals.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

QuitCoordinator::QuitCoordinator(Callbacks callbacks, Clock &clock, QObject *parent)
    : QObject(parent), m_callbacks(std::move(callbacks)), m_clock(clock)
{}

QuitCoordinator::~QuitCoordinator()
{
    // The pending signal limit is cancelled here; its callback also checks a QPointer, so it
    // cannot reach a destroyed coordinator.
    m_signalLimit.cancel();
}

TerminateReply QuitCoordinator::applicationShouldTerminate()
{
    const TerminateReply reply = quitDecision(m_callbacks.readState());
    if (reply == TerminateReply::terminateLater) {
        m_phase = Phase::held;
        m_callbacks.holdTermination();
    } else {
        m_phase = Phase::ending;
    }
    return reply;
}

TerminateReply QuitCoordinator::requestQuit()
{
    if (m_phase == Phase::ending) {
        // Already on its way out: a second request shows no card.
        return TerminateReply::terminateNow;
    }
    const TerminateReply reply = applicationShouldTerminate();
    if (reply == TerminateReply::terminateNow) {
        terminate();
    }
    return reply;
}

void QuitCoordinator::replyToApplicationShouldTerminate(bool shouldTerminate)
{
    // An answer with no held quit, such as a repeat or one arriving after a signal, is ignored.
    if (m_phase != Phase::held) {
        return;
    }
    if (shouldTerminate) {
        m_phase = Phase::ending;
        terminate();
    } else {
        m_phase = Phase::running;
    }
}

void QuitCoordinator::watchApplication(QCoreApplication &application)
{
    application.installEventFilter(this);
    connect(&application, &QCoreApplication::aboutToQuit, this, [this] { m_phase = Phase::ending; });
}

bool QuitCoordinator::watchTerminationSignals()
{
    if (!m_signals) {
        m_signals = std::make_unique<TerminationSignals>();
        connect(m_signals.get(), &TerminationSignals::received, this, [this] { onTerminationSignal(); });
    }
    return m_signals->isActive();
}

bool QuitCoordinator::shouldCancelSessionEnd(const std::function<bool()> &mayInteract)
{
    // Nothing to ask when the process is already ending or the tunnel is idle, so the session may
    // end.
    if (m_phase == Phase::ending || quitDecision(m_callbacks.readState()) == TerminateReply::terminateNow) {
        return false;
    }
    if (!mayInteract()) {
        // The session ends whatever the answer; the quit that follows must not be refused.
        m_phase = Phase::ending;
        return false;
    }
    applicationShouldTerminate();
    return true;
}

bool QuitCoordinator::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Quit || m_phase == Phase::ending) {
        return QObject::eventFilter(watched, event);
    }
    if (applicationShouldTerminate() == TerminateReply::terminateNow) {
        // Returning false lets the Quit event through, because the phase is already ending.
        return false;
    }
    // A held quit swallows the event, and the card's answer later calls terminate() instead.
    event->ignore();
    return true;
}

void QuitCoordinator::onTerminationSignal()
{
    const bool tunnelInUse = quitDecision(m_callbacks.readState()) == TerminateReply::terminateLater;
    // A further signal does not wait for the tunnel either.
    if (m_signalled || !tunnelInUse || !m_callbacks.disconnect) {
        m_phase = Phase::ending;
        terminate();
        return;
    }
    // On the first signal with the tunnel in use, whichever comes first calls end: disconnect's
    // done or the 3-second limit. terminate() runs only once, so the later call does nothing.
    m_signalled = true;
    m_phase = Phase::ending;
    const QPointer<QuitCoordinator> self(this);
    const auto end = [self] {
        if (self) {
            self->terminate();
        }
    };
    m_signalLimit = m_clock.singleShot(signalDisconnectLimit, end);
    m_callbacks.disconnect(end);
}

void QuitCoordinator::terminate()
{
    if (m_terminated) {
        return;
    }
    m_terminated = true;
    m_signalLimit.cancel();
    m_callbacks.terminate();
}
