#pragma once

#include "App/AppLanguage.h"

#include <QString>

#include <array>
#include <optional>

// The protocol preference for the next configuration download, persisted under "protocolMode" as its
// raw value; the raw value is what the service receives ("auto" sends no preference).
enum class ProtocolMode { auto_, hy2, trojan, vless };

namespace ProtocolModes {

inline constexpr std::array allCases{ProtocolMode::auto_, ProtocolMode::hy2, ProtocolMode::trojan,
                                     ProtocolMode::vless};

QString rawValue(ProtocolMode mode);
// Exact, case-sensitive match.
std::optional<ProtocolMode> fromRawValue(const QString &raw);

// The option's title in the protocol chooser.
QString label(ProtocolMode mode, AppLanguage language);
// The line the protocol chooser shows under the option: auto only.
std::optional<QString> subtitle(ProtocolMode mode, AppLanguage language);

} // namespace ProtocolModes
