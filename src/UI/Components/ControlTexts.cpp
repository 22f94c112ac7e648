/*
 * Gives the shared controls' own labels: the loading spinner's, a switch's on/off value and the
 * close button's. Each is picked by AppLanguages::text between English and Chinese.
 */
#include "UI/Components/ControlTexts.h"

namespace ControlTexts {

QString spinnerLabel(AppLanguage language)
{
    return AppLanguages::text(language, QStringLiteral("loading"), QStringLiteral("加载中"));
}

QString switchValue(bool isOn, AppLanguage language)
{
    return isOn ? AppLanguages::text(language, QStringLiteral("on"), QStringLiteral("开"))
                : AppLanguages::text(language, QStringLiteral("off"), QStringLiteral("关"));
}

QString closeLabel(AppLanguage language)
{
    return AppLanguages::text(language, QStringLiteral("close"), QStringLiteral("关闭"));
}

} // namespace ControlTexts
