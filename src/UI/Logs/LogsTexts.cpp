/*
 * Builds the logs screen's fixed texts for one interface language, each picked by localized from
 * an English and a Chinese form.
 */
#include "UI/Logs/LogsTexts.h"

#include "UI/Shared/Localized.h"

LogsTexts LogsTexts::in(AppLanguage language)
{
    LogsTexts texts;
    texts.empty =
        localized(language, u"no logs yet — connect to start logging.", u"还没有日志。连接后会开始记录。");
    texts.redactionNote =
        localized(language, u"logs are sanitized: tokens, passwords, and uuids are redacted.",
                  u"日志已脱敏：令牌、密码和 UUID 会被隐藏。");
    texts.copy = localized(language, u"copy", u"复制");
    texts.copied = localized(language, u"copied", u"已复制");
    texts.clear = localized(language, u"clear", u"清除");
    return texts;
}
