/*
 * Fills the sheet's fixed texts for one interface language, each chosen by localized() between its
 * English and Chinese wording. The controller builds a fresh set on every read of its texts.
 */
#include "UI/BugReport/BugReportTexts.h"

#include "UI/Shared/Localized.h"

BugReportTexts BugReportTexts::in(AppLanguage language)
{
    BugReportTexts texts;
    texts.title = localized(language, u"report a bug", u"报告问题");
    texts.prompt = localized(language, u"what were you doing? what did you expect? anything else helps.",
                             u"你在做什么？预期是什么？任何细节都有帮助。");
    texts.attachPrefix = localized(language, u"we'll attach: ", u"会一并发送：");
    texts.thankYou =
        localized(language, u"got it — thanks. we'll take a look.", u"收到，我们会看一下，谢谢。");
    texts.cancel = localized(language, u"cancel", u"取消");
    texts.send = localized(language, u"send report", u"发送报告");
    texts.sending = localized(language, u"sending…", u"发送中…");
    texts.done = localized(language, u"done", u"完成");
    return texts;
}
