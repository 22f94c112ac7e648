#pragma once

#include "App/QuitCoordinator.h"
#include "UI/Shell/ApplicationShell.h"

#include <QObject>
#include <QPointer>
#include <QWindow>

#include <functional>
#include <memory>

class AppState;
class MenuBarController;

// The application's delegate: it makes the tray item the first time the window appears, holds the quit
// rule every way of quitting goes through, and keeps the window: closing it never ends the client, and
// the tray item, a second launch or a held quit bring it back.
class AppDelegate final : public QObject, public ApplicationShell
{
    Q_OBJECT

public:
    struct Options
    {
        // Whether a tray host is there for the item's icon; without one the window is minimised, never
        // hidden, so the user always has a way back to it.
        bool trayAvailable = true;
        // Ends the process after a granted quit; by default the event loop returns.
        std::function<void()> terminate{};
        // Times a signal's quit; the process's clock when none.
        Clock *clock = nullptr;
    };

    // Becomes the current application shell until it ends.
    explicit AppDelegate(Options options, QObject *parent = nullptr);
    ~AppDelegate() override;

    QuitCoordinator &quitCoordinator() { return m_quit; }

    // The window whose first appearance attaches the state, whose close hides it and whose Ctrl+Q quits.
    void adoptWindow(QWindow &window, AppState &appState);
    // The first call for a state makes the tray item; later ones for the same state do nothing.
    void attach(AppState &appState);
    // Undoes adoptWindow() and attach(): the tray item goes and nothing reads the state any more. Before
    // the state or the window goes.
    void detach();
    MenuBarController *menuBarController() const { return m_menuBarController.get(); }

    // Shows the window and brings it forward.
    void openMainWindow();
    // The state's quit after "disconnect and quit": answers the held quit, or asks anew if none is held.
    void finishConfirmedQuit();

    void requestQuit() override;
    void replyToTermination(bool shouldTerminate) override;
    void keepRunningInBackground() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::optional<ConnectionState> attachedState() const;
    void holdTermination();
    // A signal's quit: the card is answered for the user and the tunnel taken down.
    void disconnectThen(std::function<void()> done);
    bool hasTrayIcon() const;

    Options m_options;
    QPointer<AppState> m_appState;
    QPointer<QWindow> m_window;
    std::unique_ptr<MenuBarController> m_menuBarController;
    QuitCoordinator m_quit;
};
