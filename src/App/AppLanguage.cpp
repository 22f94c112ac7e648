/*
 * Converts the language setting to and from its raw text and picks between English and Chinese
 * texts; the system option is resolved against the system's languages at every lookup.
 */
#include "App/AppLanguage.h"

#include "Core/Utilities/RawValue.h"
#include "Platform/PlatformNames.h"
#include "Platform/SystemInfo.h"

#include <QLocale>

namespace AppLanguages {

QString rawValue(AppLanguage language)
{
    switch (language) {
    case AppLanguage::system:
        return QStringLiteral("system");
    case AppLanguage::english:
        return QStringLiteral("english");
    case AppLanguage::chinese:
        return QStringLiteral("chinese");
    }
    // Reached only for a value outside the three cases.
    return {};
}

std::optional<AppLanguage> fromRawValue(const QString &raw)
{
    return caseForRawValue(allCases, raw, rawValue);
}

AppLanguage fromSetting(const QString &raw)
{
    // Matching is exact, so "English" gives system.
    return fromRawValue(raw).value_or(AppLanguage::system);
}

AppLanguage systemResolved()
{
    const SystemInfo &system = SystemInfo::current();
    const QStringList preferred = system.preferredLanguages();
    // The locale identifier stands in only when the preferred list is empty.
    const QString identifier = preferred.isEmpty() ? system.currentLocaleIdentifier() : preferred.first();
    const QString lowered = identifier.toLower();
    // An empty name would give the default locale rather than no language at all.
    if (!identifier.isEmpty() && QLocale(identifier).language() == QLocale::Chinese) {
        return AppLanguage::chinese;
    }
    // Lowered first, so an identifier starting with "ZH" counts too; everything else, an empty
    // identifier included, is English.
    return lowered.startsWith(QLatin1String("zh")) ? AppLanguage::chinese : AppLanguage::english;
}

AppLanguage resolved(AppLanguage language)
{
    return language == AppLanguage::system ? systemResolved() : language;
}

QString text(AppLanguage language, const QString &english, const QString &chinese)
{
    return resolved(language) == AppLanguage::chinese ? chinese : english;
}

QString title(AppLanguage option, AppLanguage language)
{
    switch (option) {
    case AppLanguage::system:
        // Only the system option is translated; the other two are always written in their own
        // language.
        return text(language, QStringLiteral("system default"), QStringLiteral("跟随系统"));
    case AppLanguage::english:
        return QStringLiteral("English");
    case AppLanguage::chinese:
        return QStringLiteral("中文");
    }
    return {};
}

std::optional<QString> subtitle(AppLanguage option, AppLanguage language)
{
    switch (option) {
    case AppLanguage::system:
        // The platform's name goes into both texts.
        return text(language, QStringLiteral("uses your %1 preferred language").arg(PlatformNames::osName()),
                    QStringLiteral("使用 %1 首选语言").arg(PlatformNames::osName()));
    case AppLanguage::english:
        return text(language, QStringLiteral("always show English"), QStringLiteral("始终显示英文"));
    case AppLanguage::chinese:
        return text(language, QStringLiteral("always show Simplified Chinese"),
                    QStringLiteral("始终显示简体中文"));
    }
    // Reached only outside the three cases, as in rawValue.
    return std::nullopt;
}

} // namespace AppLanguages
