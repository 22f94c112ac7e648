/*
 * Supplies every fixed text of the server selector as a pair of English and Chinese wordings. Each
 * pair is handed to localized together with the interface language. Each function is stateless, so
 * callers ask again whenever the language changes.
 */
#include "UI/ServerSelector/ServerSelectorTexts.h"

#include "UI/Shared/Localized.h"

namespace ServerSelectorTexts {

QString title(AppLanguage language)
{
    return localized(language, u"servers", u"服务器");
}

QString emptyList(AppLanguage language)
{
    return localized(language, u"no servers loaded yet. sign in and refresh to see options.",
                     u"还没有加载服务器。请登录并刷新后查看选项。");
}

QString refresh(AppLanguage language)
{
    return localized(language, u"refresh", u"刷新");
}

QString refreshing(AppLanguage language)
{
    // ServerSelectorController::refresh sets this as the busy notice. A pending clear timer
    // compares texts, so the timer sees this text as different and leaves it.
    return localized(language, u"refreshing servers…", u"正在刷新服务器…");
}

QString refreshSucceeded(AppLanguage language)
{
    // The success and failure texts differ, so a clear scheduled for one never removes the other.
    return localized(language, u"servers refreshed.", u"服务器已刷新。");
}

QString refreshFailed(AppLanguage language)
{
    return localized(language, u"couldn't refresh servers. check your connection or logs.",
                     u"无法刷新服务器。请检查网络或日志。");
}

QString selectionSaved(AppLanguage language)
{
    // This is the selection notice. Once set it stays in the footer and is preferred over refresh
    // notices.
    return localized(language, u"saved. reconnect to switch immediately.", u"已保存。重新连接后会立即切换。");
}

QString footerDefault(AppLanguage language)
{
    // Shown in the footer only while neither notice is set.
    return localized(language, u"choose a server, then Done when finished.",
                     u"请选择服务器，完成后点击完成。");
}

QString done(AppLanguage language)
{
    return localized(language, u"done", u"完成");
}

QString autoTitle(AppLanguage language)
{
    return localized(language, u"auto", u"自动");
}

QString autoSubtitle(AppLanguage language)
{
    return localized(language, u"pick the fastest available route", u"选择最快可用线路");
}

QString recommended(AppLanguage language)
{
    return localized(language, u"recommended", u"推荐");
}

QString serverLoad(AppLanguage language)
{
    return localized(language, u"server load", u"服务器负载");
}

QString pingDown(AppLanguage language)
{
    return localized(language, u"down", u"不可用");
}

} // namespace ServerSelectorTexts
