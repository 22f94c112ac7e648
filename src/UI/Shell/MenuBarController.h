#pragma once

#include "UI/Shell/TrayMenu.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class AppState;
class QMenu;
class QSystemTrayIcon;

// The application's tray item: a small circle that shows the connection state and a menu with the state
// in words, connect or disconnect, a dashboard refresh, the way back to the window, the settings and quit.
// Made once, the first time the window appears; it keeps nothing of its own but the item, and on every
// change of the state, the sign-in or the language it draws the item again and builds a whole new menu.
// The menu always exists; the icon only while the desktop has a tray to show it in.
class MenuBarController final : public QObject
{
    Q_OBJECT

public:
    // What the menu asks of the application shell.
    struct ShellActions
    {
        // Shows the window and brings it forward.
        std::function<void()> openMainWindow;
        // A request to quit, through the quit rule.
        std::function<void()> quit;
    };

    // showsTrayIcon: whether a tray host is there to show the icon in.
    MenuBarController(AppState &appState, ShellActions shell, bool showsTrayIcon, QObject *parent = nullptr);
    ~MenuBarController() override;

    // The current menu; replaced, never edited, on each change.
    QMenu *menu() const { return m_menu.get(); }
    // Nothing without a tray host.
    QSystemTrayIcon *trayIcon() const { return m_statusItem.get(); }
    // Makes the icon when a tray host has come, takes it away when the host has gone.
    void setShowsTrayIcon(bool shows);

private:
    void rebuildMenu();
    void refresh();
    void drawSymbol();
    void perform(TrayMenuEntry::Action action);

    void toggleConnection();
    void refreshDashboard();
    void openMainWindow();
    void openSettings();
    void quit();

    AppState &m_appState;
    ShellActions m_shell;
    // The menu first, so that the item that shows it goes before it.
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_statusItem;
};
