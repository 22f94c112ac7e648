#pragma once

#include "App/QuitDecision.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class QCoreApplication;
class TerminationSignals;

// The one place every request to quit goes through: the tray's quit, Ctrl+Q, a quit the application
// receives from elsewhere (the platform, the session manager), SIGINT and SIGTERM. Each is granted at
// once or held by quitDecision; a held quit waits for the quit card's answer. A second SIGINT or SIGTERM
// while a quit is held or under way ends the process at once.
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
        // Ends the process at once, on a repeated signal; by default it dies of that signal.
        std::function<void(int signalNumber)> endAtOnce = dieOfSignal;
    };

    explicit QuitCoordinator(Callbacks callbacks, QObject *parent = nullptr);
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
    // SIGINT and SIGTERM become requests to quit. False when the handlers could not be installed.
    bool watchTerminationSignals();
    // The session manager's end-of-session request: true when the session's end should be cancelled
    // because the quit is held. mayInteract asks the session manager whether the user may be asked; it
    // is called only for a held quit. Without that permission the session ends and so does the process.
    bool shouldCancelSessionEnd(const std::function<bool()> &mayInteract);

    bool eventFilter(QObject *watched, QEvent *event) override;

    static void dieOfSignal(int signalNumber);

private:
    enum class Phase { running, held, ending };

    // Applies the rule: holds the quit or marks the process as ending, without ending it.
    TerminateReply applicationShouldTerminate();
    void onTerminationSignal(int signalNumber);

    Callbacks m_callbacks;
    Phase m_phase = Phase::running;
    // A signal has asked for the quit that is now held or under way.
    bool m_signalled = false;
    std::unique_ptr<TerminationSignals> m_signals;
};
