/*
 * Turns stored setting strings and application facts into the settings screen's selections, row
 * values and texts. Each function reads only its arguments and the platform's names. Each picks
 * between an English and a Chinese wording through the local helper t, so callers ask again
 * whenever the language or state changes.
 */
#include "UI/Settings/SettingsPresenter.h"

#include "Core/Utilities/OutsideText.h"
#include "Platform/PlatformNames.h"

namespace SettingsPresenter {

namespace {

// Keeps each call site to one short line; AppLanguages::text decides which of the two wordings is
// returned.
QString t(AppLanguage language, const QString &english, const QString &chinese)
{
    return AppLanguages::text(language, english, chinese);
}

QString thisComputer(AppLanguage language)
{
    return t(language, PlatformNames::thisComputerLower(), PlatformNames::thisComputerChinese());
}

} // namespace

AppLanguage languageSelection(const QString &storedRaw)
{
    return AppLanguages::fromSetting(storedRaw);
}

ProtocolMode protocolSelection(const QString &storedRaw)
{
    // An empty or unrecognised stored value falls back to auto instead of failing, so a stale
    // setting still shows a selection.
    return ProtocolModes::fromRawValue(storedRaw).value_or(ProtocolMode::auto_);
}

QList<LabeledValue> planRows(const std::optional<SubscriptionFacts> &subscription, AppLanguage language)
{
    const QString plan = t(language, QStringLiteral("plan"), QStringLiteral("套餐"));
    // With no subscription facts, only the plan row comes back, holding a loading placeholder, so
    // the list is never empty.
    if (!subscription) {
        return {{plan, t(language, QStringLiteral("loading…"), QStringLiteral("加载中…"))}};
    }
    // Plan name and renewal date are lower-cased to fit the screen's lower-case style; the status
    // word comes already worded by the facts.
    return {
        {plan, subscription->planName.toLower()},
        {t(language, QStringLiteral("status"), QStringLiteral("状态")), subscription->statusWord(language)},
        {t(language, QStringLiteral("renews"), QStringLiteral("续订")), subscription->expires.toLower()}};
}

QString signedInEmail(const QString &email)
{
    // Lower-cases the address, then strips bidirectional control characters so the outside string
    // cannot reorder the shown text.
    return OutsideText::withoutBidiControls(email.toLower());
}

QString deviceName(const QString &hostName, AppLanguage language)
{
    // An empty host name falls back to the localised name for this computer.
    return hostName.isEmpty() ? thisComputer(language) : hostName;
}

QString resetRowTitle(bool resetConfirm, AppLanguage language)
{
    return resetConfirm
               ? t(language, QStringLiteral("tap again to confirm"), QStringLiteral("再次点击确认"))
               : t(language, QStringLiteral("reset device registration"), QStringLiteral("重置设备注册"));
}

QString logoutRowTitle(bool logoutConfirm, AppLanguage language)
{
    return logoutConfirm
               ? t(language, QStringLiteral("tap again to sign out"), QStringLiteral("再次点击退出"))
               : t(language, QStringLiteral("clear saved login"), QStringLiteral("清除已保存登录"));
}

QString billingRowTitle(bool isOpeningBilling, AppLanguage language)
{
    return isOpeningBilling ? t(language, QStringLiteral("opening billing…"), QStringLiteral("正在打开账单…"))
                            : t(language, QStringLiteral("manage subscription"), QStringLiteral("管理订阅"));
}

QString billingRowIcon(bool isOpeningBilling)
{
    return isOpeningBilling ? QStringLiteral("arrow.triangle.2.circlepath")
                            : QStringLiteral("arrow.up.right.square");
}

QString languageSectionSubtitle(AppLanguage language)
{
    return t(language,
             QStringLiteral("default follows your %1 preferred language").arg(PlatformNames::osName()),
             QStringLiteral("默认跟随你的 %1 首选语言").arg(PlatformNames::osName()));
}

QString launchAtLoginSubtitle(AppLanguage language)
{
    return t(language,
             QStringLiteral("open quorvane when you sign in to %1").arg(PlatformNames::thisComputerLower()),
             QStringLiteral("登录%1时自动打开 quorvane").arg(PlatformNames::thisComputerChinese()));
}

QString clearSavedLoginSubtitle(AppLanguage language)
{
    return t(language,
             QStringLiteral("disconnects the tunnel and wipes tokens from %1")
                 .arg(PlatformNames::thisComputerLower()),
             QStringLiteral("会断开隧道，并从%1删除登录令牌").arg(PlatformNames::thisComputerChinese()));
}

} // namespace SettingsPresenter
