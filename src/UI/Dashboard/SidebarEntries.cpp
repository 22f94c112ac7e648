/*
 * Builds the dashboard rail's entries as plain values for the view. Each title is chosen per
 * language through AppLanguages::text, while the servers badge and the refresh icon and badge
 * follow the two flags passed in.
 */
#include "UI/Dashboard/SidebarEntries.h"

using namespace Qt::StringLiterals;

QList<SidebarEntry> sidebarEntries(qsizetype serverCount, bool isRefreshingDashboard, AppLanguage language)
{
    using A = SidebarEntry::Action;
    // Binds the language once, so each entry names only its English and Chinese titles.
    const auto t = [language](const QString &english, const QString &chinese) {
        return AppLanguages::text(language, english, chinese);
    };
    // A server count of zero or less leaves the servers badge empty, so no badge shows; 3 servers
    // gives the badge "3". The divider has no title and keeps Action::none.
    return {
        {.title = t(u"dashboard"_s, u"主页"_s), .icon = u"house.fill"_s, .action = A::dashboard},
        {.title = t(u"servers"_s, u"服务器"_s),
         .icon = u"server.rack"_s,
         .badge = serverCount > 0 ? QString::number(serverCount) : QString(),
         .action = A::servers},
        {.title = t(u"settings"_s, u"设置"_s), .icon = u"gearshape"_s, .action = A::settings},
        {.title = t(u"diagnostics"_s, u"诊断"_s), .icon = u"stethoscope"_s, .action = A::diagnostics},
        {.title = t(u"logs"_s, u"日志"_s), .icon = u"text.alignleft"_s, .action = A::logs},
        {.title = t(u"refresh"_s, u"刷新"_s),
         .icon = isRefreshingDashboard ? u"arrow.triangle.2.circlepath"_s : u"arrow.clockwise"_s,
         .badge = isRefreshingDashboard ? t(u"sync"_s, u"同步"_s) : QString(),
         .action = A::refresh},
        {.icon = u"circle"_s, .isDivider = true},
        {.title = t(u"sign out"_s, u"退出登录"_s),
         .icon = u"rectangle.portrait.and.arrow.right"_s,
         .isDestructive = true,
         .action = A::signOut},
    };
}
