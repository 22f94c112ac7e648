/*
 * Drives the tray icon and its menu from the application state. It draws the icon and tool tip for
 * the connection state, rebuilds the whole menu from the entries the state yields, and sends
 * chosen entries to the state or to the shell's actions. The constructor draws once, then queued
 * signals for connection, login and language trigger each redraw and rebuild. The menu exists even
 * while no tray icon does, so turning the icon on later can attach it at once.
 */
#include "UI/Shell/MenuBarController.h"

#include "App/AppState.h"
#include "UI/Shell/TrayIconPainter.h"
#include "UI/Shell/TraySymbol.h"

#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>

MenuBarController::MenuBarController(AppState &appState, ShellActions shell, bool showsTrayIcon,
                                     QObject *parent)
    : QObject(parent), m_appState(appState), m_shell(std::move(shell))
{
    // The menu is built before the icon, so setShowsTrayIcon can hand it over as the context menu.
    rebuildMenu();
    setShowsTrayIcon(showsTrayIcon);

    // Delivered on a later pass of the event loop. The values of the moment are drawn above; every later
    // change comes through these.
    connect(&appState, &AppState::connectionStateChanged, this, &MenuBarController::refresh,
            Qt::QueuedConnection);
    connect(&appState, &AppState::isLoggedInChanged, this, &MenuBarController::refresh, Qt::QueuedConnection);
    // The tool tip is the state's label, in the interface's language too.
    connect(&appState, &AppState::languageRevisionChanged, this, &MenuBarController::refresh,
            Qt::QueuedConnection);
}

MenuBarController::~MenuBarController() = default;

void MenuBarController::setShowsTrayIcon(bool shows)
{
    // Turning the icon off drops only the icon; the menu stays, so a later turn on reuses it.
    if (!shows) {
        m_statusItem.reset();
        return;
    }
    // A second request while the icon is shown does nothing, keeping one icon and one click
    // connection.
    if (m_statusItem) {
        return;
    }
    m_statusItem = std::make_unique<QSystemTrayIcon>();
    // A click opens the menu, as the context click does.
    connect(m_statusItem.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger && m_menu) {
                    m_menu->popup(QCursor::pos());
                }
            });
    drawSymbol();
    m_statusItem->setContextMenu(m_menu.get());
    m_statusItem->show();
}

void MenuBarController::refresh()
{
    drawSymbol();
    rebuildMenu();
}

void MenuBarController::drawSymbol()
{
    // Without an icon there is nothing to draw; the state is read again on the next refresh.
    if (!m_statusItem) {
        return;
    }
    const ConnectionState &state = m_appState.connectionState();
    m_statusItem->setIcon(TrayIconPainter::icon(TraySymbol::forState(state.kind())));
    m_statusItem->setToolTip(TraySymbol::toolTip(state, m_appState.resolvedLanguage()));
}

void MenuBarController::rebuildMenu()
{
    auto menu = std::make_unique<QMenu>();
    const QList<TrayMenuEntry> entries =
        trayMenuEntries(m_appState.connectionState(), m_appState.isLoggedIn(), m_appState.resolvedLanguage());
    for (const TrayMenuEntry &entry : entries) {
        if (entry.isSeparator) {
            menu->addSeparator();
            continue;
        }
        QAction *action = menu->addAction(entry.title);
        action->setShortcut(entry.keySequence);
        action->setEnabled(entry.isEnabled);
        // Entries with no action get no handler, so triggering them does nothing.
        if (entry.action != TrayMenuEntry::Action::none) {
            // The action is copied into the lambda because the entry list goes out of scope when
            // this method returns.
            const TrayMenuEntry::Action chosen = entry.action;
            connect(action, &QAction::triggered, this, [this, chosen] { perform(chosen); });
        }
    }
    // The icon gets the new menu before the old one is scheduled for deletion.
    if (m_statusItem) {
        m_statusItem->setContextMenu(menu.get());
    }
    // The old menu may be open, or be the one whose action is running: it goes once control returns.
    if (m_menu) {
        m_menu.release()->deleteLater();
    }
    m_menu = std::move(menu);
}

void MenuBarController::perform(TrayMenuEntry::Action action)
{
    using Action = TrayMenuEntry::Action;
    switch (action) {
    case Action::toggleConnection:
        toggleConnection();
        break;
    case Action::refreshDashboard:
        refreshDashboard();
        break;
    case Action::openMainWindow:
        openMainWindow();
        break;
    case Action::openSettings:
        openSettings();
        break;
    case Action::quit:
        quit();
        break;
    case Action::none:
        break;
    }
}

void MenuBarController::toggleConnection()
{
    m_appState.startToggleConnection();
}

void MenuBarController::refreshDashboard()
{
    // Refreshing from the tray also shows the window, so the refreshed dashboard is on screen.
    openMainWindow();
    m_appState.startDashboardRefresh();
}

void MenuBarController::openMainWindow()
{
    m_shell.openMainWindow();
}

void MenuBarController::openSettings()
{
    openMainWindow();
    m_appState.setActiveDashboardModal(DashboardModal::settings);
}

void MenuBarController::quit()
{
    m_shell.quit();
}
