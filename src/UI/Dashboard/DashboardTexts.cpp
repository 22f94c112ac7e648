/*
 * Builds the dashboard's fixed texts for one language. Each text is picked through localized from
 * an English and a Chinese form, except the sign-out message, which comes from the confirmation's
 * own helper.
 */
#include "UI/Dashboard/DashboardTexts.h"

#include "UI/Dashboard/SignOutConfirmation.h"
#include "UI/Shared/Localized.h"

DashboardTexts DashboardTexts::in(AppLanguage language)
{
    // A field added to the struct and not set here stays empty.
    DashboardTexts texts;
    texts.logsTitle = localized(language, u"logs", u"日志");
    texts.diagnosticsTitle = localized(language, u"diagnostics", u"诊断");
    texts.serversTitle = localized(language, u"servers", u"服务器");
    texts.signOutTitle = localized(language, u"sign out?", u"退出登录？");
    texts.signOutMessage = signOutConfirmationMessage(language);
    texts.signOutCancel = localized(language, u"cancel", u"取消");
    texts.signOutConfirm = localized(language, u"sign out", u"退出登录");
    texts.serverCaption = localized(language, u"server", u"服务器");
    return texts;
}
