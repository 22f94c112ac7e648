/*
 * Builds the settings card's fixed strings for one language in a single pass, taking the English
 * or Chinese wording of each through localized. Texts whose wording depends on the screen's state,
 * such as the confirm prompts and the billing row title, are not built here; the presenter
 * produces them.
 */
#include "UI/Settings/SettingsTexts.h"

#include "UI/Shared/Localized.h"

SettingsTexts SettingsTexts::in(AppLanguage language)
{
    SettingsTexts texts;
    // Each field is assigned once here; a field left out would reach the view as an empty string,
    // because a QString starts empty.
    texts.title = localized(language, u"settings", u"设置");

    texts.language = localized(language, u"language", u"语言");
    texts.startup = localized(language, u"startup", u"启动");
    texts.launchAtLogin = localized(language, u"launch at login", u"登录时启动");
    texts.autoConnect = localized(language, u"auto-connect on launch", u"启动后自动连接");
    texts.autoConnectSubtitle =
        localized(language, u"connect as soon as the app opens", u"应用打开后立即连接");
    texts.network = localized(language, u"network", u"网络");
    texts.autoReconnect = localized(language, u"auto-reconnect on network change", u"网络变化时自动重连");
    texts.autoReconnectSubtitle = localized(language, u"switch wifi to hotspot without breaking the tunnel",
                                            u"从 Wi-Fi 切到热点时尽量保持隧道不中断");
    texts.killSwitch = localized(language, u"kill switch", u"断网自锁");
    texts.killSwitchSubtitle =
        localized(language, u"block all traffic when the tunnel drops. requires reconnect to resume.",
                  u"隧道断开时阻断所有网络。重连后才能恢复。");
    texts.logs = localized(language, u"logs", u"日志");
    texts.logsSubtitle =
        localized(language, u"logs are sanitized: tokens, passwords, and uuids are redacted before export.",
                  u"日志会先脱敏：导出前会隐藏令牌、密码和 UUID。");
    texts.detailedLogs = localized(language, u"show detailed logs", u"显示详细日志");
    texts.help = localized(language, u"help", u"帮助");
    texts.helpSubtitle =
        localized(language, u"something not working? send a quick report and we'll take a look.",
                  u"有地方坏了？发一份简短报告，我们会看一下。");
    texts.reportBug = localized(language, u"report a bug", u"报告问题");

    texts.protocol = localized(language, u"protocol", u"协议");
    texts.protocolSubtitle = localized(
        language, u"auto picks the fastest available route. only change this if you know what you're doing.",
        u"自动模式会选择最快可用线路。只有在你明确知道需要时才更改。");

    // Same wording as the plan row label that SettingsPresenter::planRows builds, so the two
    // should change together.
    texts.plan = localized(language, u"plan", u"套餐");
    texts.billingSubtitle = localized(language,
                                      u"opens the customer portal in your browser. update payment, change "
                                      u"plan, view invoices, or cancel.",
                                      u"在浏览器中打开客户门户，可更新付款、更改套餐、查看发票或取消订阅。");

    texts.signedInAs = localized(language, u"signed in as", u"当前登录");
    texts.email = localized(language, u"email", u"邮箱");
    texts.device = localized(language, u"device", u"设备");
    texts.deviceName = localized(language, u"device name", u"设备名称");
    // Explains the account tab's reset row; the row's title itself follows the confirm state and
    // comes from the presenter.
    texts.resetDeviceSubtitle = localized(language, u"signs out and creates a new device id on next sign-in",
                                          u"会退出登录，并在下次登录时生成新的设备 ID");
    texts.exportDiagnostics = localized(language, u"export diagnostics", u"导出诊断");
    // Returned by value; the view controller builds a new one on every read, so a language change
    // shows on the next read.
    return texts;
}
