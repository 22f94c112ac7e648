/*
 * Fills the screen's three button texts for one language through localized(), which is given the
 * English and the Chinese form of each.
 */
#include "UI/Diagnostics/DiagnosticsTexts.h"

#include "UI/Shared/Localized.h"

DiagnosticsTexts DiagnosticsTexts::in(AppLanguage language)
{
    DiagnosticsTexts texts;
    texts.copyReport = localized(language, u"copy report", u"复制报告");
    texts.copied = localized(language, u"copied", u"已复制");
    texts.exportReport = localized(language, u"export…", u"导出…");
    return texts;
}
