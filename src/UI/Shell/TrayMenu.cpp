/*
 * Lays out the tray menu as plain entries for the controller to turn into actions: a disabled
 * status line, the signed-in commands, then window, settings and quit, with separators between the
 * groups.
 */
#include "UI/Shell/TrayMenu.h"

#include "UI/Shared/Localized.h"

namespace {

using Action = TrayMenuEntry::Action;

// The platform's command modifier with a plain lower-case key.
QKeySequence commandKey(Qt::Key key)
{
    // Qt maps CTRL to Command on macOS, so one sequence serves every platform.
    return QKeySequence(Qt::CTRL | key);
}

TrayMenuEntry separator()
{
    return {.isSeparator = true};
}

} // namespace

QList<TrayMenuEntry> trayMenuEntries(const ConnectionState &state, bool isLoggedIn, AppLanguage language)
{
    // Resolved once, so the status label and every title agree on a concrete language.
    const AppLanguage resolved = AppLanguages::resolved(language);
    const auto t = [resolved](const char16_t *english, const char16_t *chinese) {
        return localized(resolved, english, chinese);
    };

    QList<TrayMenuEntry> entries{
        {.title = t(u"status", u"状态") + QStringLiteral(": ") + state.displayLabel(resolved),
         .isEnabled = false},
        separator(),
    };
    if (isLoggedIn) {
        // Only the connected kind offers disconnect; connecting, failed and every other kind offer
        // connect.
        const bool isConnected = state.kind() == ConnectionState::Kind::connected;
        entries.append({.title = isConnected ? t(u"disconnect", u"断开连接") : t(u"connect", u"连接"),
                        .keySequence = commandKey(Qt::Key_K),
                        .action = Action::toggleConnection});
        entries.append({.title = t(u"refresh dashboard", u"刷新主页"),
                        .keySequence = commandKey(Qt::Key_R),
                        .action = Action::refreshDashboard});
    }
    // Shown whether or not the user is signed in, so a signed-out user still reaches the window,
    // settings and quit.
    entries.append({.title = t(u"open quorvane", u"打开 quorvane"),
                    .keySequence = commandKey(Qt::Key_O),
                    .action = Action::openMainWindow});
    entries.append({.title = t(u"settings…", u"设置…"),
                    .keySequence = commandKey(Qt::Key_Comma),
                    .action = Action::openSettings});
    entries.append(separator());
    entries.append(
        {.title = t(u"quit", u"退出"), .keySequence = commandKey(Qt::Key_Q), .action = Action::quit});
    return entries;
}
