#include "UI/Shell/AppDelegate.h"

#include "App/AppState.h"
#include "Core/Concurrency/Job.h"
#include "UI/Desktop/TrayHost.h"
#include "UI/Shell/MenuBarController.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>

namespace {

void exitEventLoop()
{
    // Not quit(): that comes back through the quit rule.
    QCoreApplication::exit(0);
}

} // namespace

AppDelegate::AppDelegate(Options options, QObject *parent)
    : QObject(parent), m_options(std::move(options)),
      m_quit(
          {
              .readState = [this] { return attachedState(); },
              .holdTermination = [this] { holdTermination(); },
              .terminate = m_options.terminate ? m_options.terminate : std::function<void()>(exitEventLoop),
              .disconnect = [this](std::function<void()> done) { disconnectThen(std::move(done)); },
          },
          m_options.clock ? *m_options.clock : Clock::system())
{
    // The window's cards answer quits and step the window aside through the current shell.
    ApplicationShell::setCurrent(this);
    if (m_options.trayHost) {
        connect(m_options.trayHost.get(), &TrayHost::availabilityChanged, this,
                &AppDelegate::onTrayAvailabilityChanged);
    }
}

AppDelegate::~AppDelegate()
{
    if (&ApplicationShell::current() == this) {
        ApplicationShell::setCurrent(nullptr);
    }
}

void AppDelegate::adoptWindow(QWindow &window, AppState &appState)
{
    m_window = &window;
    window.installEventFilter(this);
    const QPointer<AppState> state(&appState);
    // Each appearance, the first included.
    connect(&window, &QWindow::visibleChanged, this, [this, state](bool visible) {
        if (visible && state) {
            attach(*state);
        }
    });
    if (window.isVisible()) {
        attach(appState);
    }
}

void AppDelegate::attach(AppState &appState)
{
    if (m_appState == &appState) {
        return;
    }
    m_appState = &appState;
    m_menuBarController =
        std::make_unique<MenuBarController>(appState,
                                            MenuBarController::ShellActions{
                                                .openMainWindow = [this] { openMainWindow(); },
                                                .quit = [this] { requestQuit(); },
                                            },
                                            trayAvailable());
}

void AppDelegate::detach()
{
    if (m_window) {
        m_window->removeEventFilter(this);
        disconnect(m_window, nullptr, this, nullptr);
    }
    m_window = nullptr;
    m_menuBarController.reset();
    m_appState = nullptr;
}

std::optional<ConnectionState> AppDelegate::attachedState() const
{
    // Before the window first appeared there is no state to ask: the quit is granted.
    return m_appState ? std::optional(m_appState->connectionState()) : std::nullopt;
}

void AppDelegate::holdTermination()
{
    if (m_appState) {
        m_appState->setPendingTerminationConfirmation(true);
    }
    // The quit card is in the window: a quit from the tray while the window is hidden must show it.
    openMainWindow();
}

void AppDelegate::disconnectThen(std::function<void()> done)
{
    const QPointer<AppState> state = m_appState;
    if (!state) {
        done();
        return;
    }
    state->setPendingTerminationConfirmation(false);
    Job<void>::start([state, done = std::move(done)](std::stop_token) -> QCoro::Task<void> {
        if (state) {
            auto disconnecting = state->connection().disconnect();
            co_await disconnecting;
        }
        done();
    });
}

bool AppDelegate::hasTrayIcon() const
{
    return m_menuBarController && m_menuBarController->trayIcon();
}

bool AppDelegate::trayAvailable() const
{
    return m_options.trayHost && m_options.trayHost->isAvailable();
}

void AppDelegate::onTrayAvailabilityChanged()
{
    // Before the window first appeared there is no item to show or take away.
    if (!m_menuBarController) {
        return;
    }
    m_menuBarController->setShowsTrayIcon(trayAvailable());
    // A window hidden behind an item that has gone would have no way back.
    if (!hasTrayIcon() && m_window && !m_window->isVisible()) {
        m_window->showMinimized();
    }
}

void AppDelegate::openMainWindow()
{
    if (!m_window) {
        return;
    }
    m_window->setWindowStates(m_window->windowStates() & ~Qt::WindowMinimized);
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

void AppDelegate::finishConfirmedQuit()
{
    if (m_quit.isTerminationHeld()) {
        m_quit.replyToApplicationShouldTerminate(true);
    } else {
        m_quit.requestQuit();
    }
}

void AppDelegate::requestQuit()
{
    m_quit.requestQuit();
}

void AppDelegate::replyToTermination(bool shouldTerminate)
{
    m_quit.replyToApplicationShouldTerminate(shouldTerminate);
}

void AppDelegate::keepRunningInBackground()
{
    if (!m_window) {
        return;
    }
    if (hasTrayIcon()) {
        m_window->hide();
    } else {
        m_window->showMinimized();
    }
}

bool AppDelegate::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window) {
        return QObject::eventFilter(watched, event);
    }
    if (event->type() == QEvent::Close) {
        // Closing ends nothing: the client, its tunnel and its tray item stay.
        event->ignore();
        keepRunningInBackground();
        return true;
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Quit)) {
        requestQuit();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
