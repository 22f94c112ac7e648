/*
 * Builds the sign-out card's explanation in the chosen language, naming this machine through
 * PlatformNames in that language's own form.
 */
#include "UI/Dashboard/SignOutConfirmation.h"

#include "Platform/PlatformNames.h"

using namespace Qt::StringLiterals;

QString signOutConfirmationMessage(AppLanguage language)
{
    return AppLanguages::text(
        language,
        u"This disconnects the tunnel and clears saved login tokens from %1."_s.arg(
            PlatformNames::thisComputerLower()),
        u"这会断开隧道，并从%1清除已保存的登录令牌。"_s.arg(PlatformNames::thisComputerChinese()));
}
