#include "App/TerminationSignals.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <utility>

#include <sys/socket.h>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(lcSignals, "signals")

constexpr std::array handledSignals{SIGINT, SIGTERM, SIGHUP};

// Written by the handler, which may run at any moment on any thread.
volatile std::sig_atomic_t writeEnd = -1;
std::array<struct sigaction, handledSignals.size()> previousActions{};
// Which of the handled signals have our handler; the others kept the disposition they started with.
std::array<bool, handledSignals.size()> installed{};

// A hang-up or interrupt ignored by whoever started us stays ignored: nohup and the background jobs of a
// non-interactive shell rely on it. A request to terminate is always handled.
bool keepsItsDisposition(int signalNumber)
{
    if (signalNumber == SIGTERM) {
        return false;
    }
    struct sigaction current
    {};
    return ::sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

void onSignal(int signalNumber)
{
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // Non-blocking: when the pipe is full, signals are already waiting to be read.
    [[maybe_unused]] const ssize_t written = ::write(writeEnd, &byte, 1);
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent)
{
    if (writeEnd != -1) {
        qCWarning(lcSignals) << "termination signals are already being watched";
        return;
    }
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) != 0) {
        qCWarning(lcSignals) << "no socket pair for termination signals, errno" << errno;
        return;
    }
    m_readEnd = ends[0];
    writeEnd = ends[1];
    m_notifier = new QSocketNotifier(m_readEnd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::drain);

    struct sigaction action
    {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < handledSignals.size(); ++i) {
        installed[i] = !keepsItsDisposition(handledSignals[i]) &&
                       ::sigaction(handledSignals[i], &action, &previousActions[i]) == 0;
    }
}

TerminationSignals::~TerminationSignals()
{
    if (!isActive()) {
        return;
    }
    for (std::size_t i = 0; i < handledSignals.size(); ++i) {
        if (std::exchange(installed[i], false)) {
            ::sigaction(handledSignals[i], &previousActions[i], nullptr);
        }
    }
    delete m_notifier;
    const int ownWriteEnd = writeEnd;
    writeEnd = -1;
    ::close(ownWriteEnd);
    ::close(m_readEnd);
}

void TerminationSignals::drain()
{
    std::array<unsigned char, 16> bytes{};
    const ssize_t count = ::read(m_readEnd, bytes.data(), bytes.size());
    // A receiver may end this object; the rest stays in the pipe with it.
    const QPointer<TerminationSignals> self(this);
    for (ssize_t i = 0; i < count && self; ++i) {
        emit received(bytes[static_cast<std::size_t>(i)]);
    }
}
