/*
 * Fills every shell card text for one language with one localized call per field, each picking
 * between an English and a Chinese literal. A field added to the struct but left out here stays an
 * empty string.
 */
#include "UI/Shell/ShellTexts.h"

#include "UI/Shared/Localized.h"

ShellTexts ShellTexts::in(AppLanguage language)
{
    ShellTexts texts;
    // Unlike the tray menu, the language is not resolved here before localized gets it.
    texts.quitTitle = localized(language, u"disconnect before quitting?", u"退出前断开连接？");
    texts.quitMessage = localized(language, u"you're still connected. choose how to leave.",
                                  u"你仍处于连接状态。请选择退出方式。");
    texts.disconnectAndQuit = localized(language, u"disconnect and quit", u"断开并退出");
    texts.keepRunning = localized(language, u"keep running in the background", u"在后台继续运行");
    texts.cancelQuit = localized(language, u"cancel", u"取消");

    texts.upgradeTitle = localized(language, u"update required", u"需要更新");
    // Both languages keep the %1 placeholder, so the caller's single arg call works whichever text
    // is chosen.
    texts.upgradeMessage =
        localized(language,
                  u"this version of quorvane is no longer supported by the server. download "
                  u"the latest from %1 to keep going.",
                  u"当前版本的 quorvane 已不再受服务器支持。请从 %1 下载最新版后继续。");
    texts.downloadLatest = localized(language, u"download the latest", u"下载最新版");
    texts.upgradeQuit = localized(language, u"quit", u"退出");

    texts.storageTitle = localized(language, u"login storage issue", u"登录存储问题");
    texts.storageMessage =
        localized(language,
                  u"quorvane couldn't read the encrypted login store, so you're signed out "
                  u"until it can be recovered or replaced.",
                  u"quorvane 无法读取加密登录存储，因此在恢复或替换之前你会处于退出登录状态。");
    texts.storageOkay = localized(language, u"okay", u"好的");

    // The first-run card's buttons; the card's title and steps come from the setup cards instead.
    texts.startSetup = localized(language, u"start setup", u"开始设置");
    texts.chooseServer = localized(language, u"choose server", u"选择服务器");
    texts.skipSetup = localized(language, u"skip for now", u"暂时跳过");

    texts.openSettings = localized(language, u"open settings", u"打开设置");
    texts.notNow = localized(language, u"not now", u"暂时不");
    return texts;
}
