#include "App/QuitCoordinator.h"

#include "App/TerminationSignals.h"

#include <QCoreApplication>
#include <QEvent>

#include <csignal>

#include <unistd.h>

QuitCoordinator::QuitCoordinator(Callbacks callbacks, QObject *parent)
    : QObject(parent), m_callbacks(std::move(callbacks))
{}

QuitCoordinator::~QuitCoordinator() = default;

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
        m_callbacks.terminate();
    }
    return reply;
}

void QuitCoordinator::replyToApplicationShouldTerminate(bool shouldTerminate)
{
    if (m_phase != Phase::held) {
        return;
    }
    if (shouldTerminate) {
        m_phase = Phase::ending;
        m_callbacks.terminate();
    } else {
        m_phase = Phase::running;
        m_signalled = false;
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
        connect(m_signals.get(), &TerminationSignals::received, this, &QuitCoordinator::onTerminationSignal);
    }
    return m_signals->isActive();
}

bool QuitCoordinator::shouldCancelSessionEnd(const std::function<bool()> &mayInteract)
{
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
        return false;
    }
    event->ignore();
    return true;
}

void QuitCoordinator::onTerminationSignal(int signalNumber)
{
    if (m_signalled && m_phase != Phase::running) {
        m_callbacks.endAtOnce(signalNumber);
        return;
    }
    m_signalled = true;
    // A quit already under way finishes in order; only a further signal cuts it short.
    if (m_phase != Phase::ending) {
        requestQuit();
    }
}

void QuitCoordinator::dieOfSignal(int signalNumber)
{
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
    ::_exit(128 + signalNumber);
}
