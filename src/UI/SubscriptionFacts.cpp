/*
 * Turns the active flag into a status word, in English or Chinese as the language asks.
 */
#include "UI/SubscriptionFacts.h"

QString SubscriptionFacts::statusWord(AppLanguage language) const
{
    return active ? AppLanguages::text(language, QStringLiteral("active"), QStringLiteral("有效"))
                  : AppLanguages::text(language, QStringLiteral("expired"), QStringLiteral("已过期"));
}
