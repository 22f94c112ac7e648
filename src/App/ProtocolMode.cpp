/*
 * Maps each ProtocolMode to its stored raw value and to the chooser's English and Chinese texts,
 * which AppLanguages::text picks between. fromRawValue searches allCases with rawValue, so a new
 * mode needs both a case here and an entry in allCases before a stored value can be read back.
 */
#include "App/ProtocolMode.h"

#include "Core/Utilities/RawValue.h"

namespace ProtocolModes {

QString rawValue(ProtocolMode mode)
{
    switch (mode) {
    case ProtocolMode::auto_:
        return QStringLiteral("auto");
    case ProtocolMode::hy2:
        return QStringLiteral("hy2");
    case ProtocolMode::trojan:
        return QStringLiteral("trojan");
    case ProtocolMode::vless:
        return QStringLiteral("vless");
    }
    // Reached only for a value outside the named enumerators, which then gets an empty raw value.
    return {};
}

std::optional<ProtocolMode> fromRawValue(const QString &raw)
{
    return caseForRawValue(allCases, raw, rawValue);
}

// The label and subtitle switches list the same four modes, so a new mode needs a case in each.
QString label(ProtocolMode mode, AppLanguage language)
{
    using AppLanguages::text;
    switch (mode) {
    case ProtocolMode::auto_:
        return text(language, QStringLiteral("auto (recommended)"), QStringLiteral("自动（推荐）"));
    case ProtocolMode::hy2:
        return text(language, QStringLiteral("hysteria 2 only"), QStringLiteral("仅 hysteria 2"));
    case ProtocolMode::trojan:
        return text(language, QStringLiteral("trojan only"), QStringLiteral("仅 trojan"));
    case ProtocolMode::vless:
        return text(language, QStringLiteral("vless only"), QStringLiteral("仅 vless"));
    }
    return {};
}

std::optional<QString> subtitle(ProtocolMode mode, AppLanguage language)
{
    if (mode != ProtocolMode::auto_) {
        return std::nullopt;
    }
    return AppLanguages::text(language, QStringLiteral("picks the fastest available route"),
                              QStringLiteral("自动选择最快可用线路"));
}

} // namespace ProtocolModes
