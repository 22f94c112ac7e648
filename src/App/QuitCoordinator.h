#pragma once

#include "App/QuitDecision.h"
#include "Core/Concurrency/Clock.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QCoreApplication;
class TerminationSignals;

// The one place every request to quit goes through: the tray's quit, Ctrl+Q, a quit the application
// receives from elsewhere (the platform, the session manager), SIGTERM, SIGINT and SIGHUP. A request is
// granted at once or held by quitDecision; a held quit waits for the quit card's answer. A signal asks
// nobody: whoever sent it (a session's end, a shutdown, a service manager) waits a limited time and then
// kills, so it takes the tunnel down for at most signalDisconnectLimit and ends the event loop, and a
// further signal ends it at once. Either way the program is taken down in order.
class QuitCoordinator final : public QObject
{
    Q_OBJECT

public:
    struct Callbacks
    {
        // The connection state; nothing while there is none yet (the window never appeared).
        std::function<std::optional<ConnectionState>()> readState;
        // Raises the pending quit confirmation and shows the window, so that the quit card is seen.
        std::function<void()> holdTermination;
        // Ends the process the ordinary way: the event loop returns. QCoreApplication::exit(0), not quit():
        // quit() goes back through this rule.
        std::function<void()> terminate;
        // Takes the tunnel down and calls done once it is down; for a signal's quit. None: nothing to take
        // down.
        std::function<void(std::function<void()> done)> disconnect;
    };

    // A signal's quit waits this long at most for the tunnel to go down.
    static constexpr std::chrono::seconds signalDisconnectLimit{3};

    explicit QuitCoordinator(Callbacks callbacks, Clock &clock = Clock::system(), QObject *parent = nullptr);
    ~QuitCoordinator() override;

    // A request to quit from the interface: terminate() at once, or held with holdTermination().
    TerminateReply requestQuit();
    // The quit card's answer to a held quit: true ends the process, false keeps it running.
    void replyToApplicationShouldTerminate(bool shouldTerminate);
    // A quit is held for the user's answer.
    bool isTerminationHeld() const { return m_phase == Phase::held; }

    // Quit events the application receives (QCoreApplication::quit(), the platform's requests) pass
    // through the rule; a held one is refused. The event loop's end marks the process as ending.
    void watchApplication(QCoreApplication &application);
    // SIGTERM, SIGINT and SIGHUP end the process without asking. False when the handlers could not be
    // installed.
    bool watchTerminationSignals();
    // The session manager's end-of-session request: true when the session's end should be cancelled
    // because the quit is held. mayInteract asks the session manager whether the user may be asked; it
    // is called only for a held quit. Without that permission the session ends and so does the process.
    bool shouldCancelSessionEnd(const std::function<bool()> &mayInteract);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Phase { running, held, ending };

    // Applies the rule: holds the quit or marks the process as ending, without ending it.
    TerminateReply applicationShouldTerminate();
    void onTerminationSignal();
    // Ends the event loop once, however many ways ask.
    void terminate();

    Callbacks m_callbacks;
    Clock &m_clock;
    Phase m_phase = Phase::running;
    // A signal has started the quit under way.
    bool m_signalled = false;
    bool m_terminated = false;
    TimerHandle m_signalLimit;
    std::unique_ptr<TerminationSignals> m_signals;
};
