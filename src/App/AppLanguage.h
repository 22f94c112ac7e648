#pragma once

#include <QString>

#include <array>
#include <optional>

// The interface-language setting, persisted under "appLanguage" as its raw value.
enum class AppLanguage { system, english, chinese };

namespace AppLanguages {

inline constexpr std::array allCases{AppLanguage::system, AppLanguage::english, AppLanguage::chinese};

QString rawValue(AppLanguage language);
// Exact, case-sensitive match.
std::optional<AppLanguage> fromRawValue(const QString &raw);
// A stored or handed-over setting: "english" and "chinese" as they are, anything else system.
AppLanguage fromSetting(const QString &raw);

// english or chinese, from the system's first preferred language; read afresh on every call so that a
// change of the system's languages shows at the next text lookup.
AppLanguage systemResolved();
// english or chinese: system replaced by systemResolved().
AppLanguage resolved(AppLanguage language);
// The text of a pair in the given language: chinese picks the Chinese text, everything else English.
QString text(AppLanguage language, const QString &english, const QString &chinese);

// The option's title in the language chooser, written in the given interface language.
QString title(AppLanguage option, AppLanguage language);
// The explanatory line under the option in the language chooser; there is one for every option.
std::optional<QString> subtitle(AppLanguage option, AppLanguage language);

} // namespace AppLanguages
