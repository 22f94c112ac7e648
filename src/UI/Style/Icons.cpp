/*
 * Maps the design's symbol names to Material Icons codepoints through one fixed table of 34
 * entries. glyph() scans that table, and table() exposes it whole. Some symbols share a glyph,
 * such as the plain and filled bolt and gearshape.2, so several names can draw the same character.
 */
#include "UI/Style/Icons.h"

#include <array>

namespace Icons {

namespace {

// Codepoints as the installed fonts-material-design-icons-iconfont package lists them.
constexpr std::array entries{
    Entry{"arrow.clockwise", "refresh", 0xe5d5},
    Entry{"arrow.counterclockwise", "replay", 0xe042},
    Entry{"arrow.triangle.2.circlepath", "sync", 0xe627},
    Entry{"arrow.up.right.square", "open_in_new", 0xe89e},
    Entry{"bolt.horizontal", "bolt", 0xea0b},
    Entry{"bolt.horizontal.fill", "bolt", 0xea0b},
    Entry{"checkmark.circle.fill", "check_circle", 0xe86c},
    Entry{"checkmark.seal.fill", "verified", 0xef76},
    Entry{"checkmark.shield", "verified_user", 0xe8e8},
    Entry{"chevron.right", "chevron_right", 0xe5cc},
    Entry{"circle", "radio_button_unchecked", 0xe836},
    Entry{"circle.dotted", "pending", 0xef64},
    Entry{"circle.fill", "circle", 0xef4a},
    Entry{"creditcard", "credit_card", 0xe870},
    Entry{"exclamationmark.bubble", "feedback", 0xe87f},
    Entry{"exclamationmark.circle.fill", "error", 0xe000},
    Entry{"exclamationmark.triangle.fill", "warning", 0xe002},
    Entry{"gearshape", "settings", 0xe8b8},
    Entry{"gearshape.2", "miscellaneous_services", 0xf10c},
    Entry{"gearshape.2.fill", "miscellaneous_services", 0xf10c},
    Entry{"house.fill", "home", 0xe88a},
    Entry{"info.circle", "info_outline", 0xe88f},
    Entry{"info.circle.fill", "info", 0xe88e},
    Entry{"lock.shield", "security", 0xe32a},
    Entry{"person.crop.circle", "account_circle", 0xe853},
    Entry{"power", "power_settings_new", 0xe8ac},
    Entry{"rectangle.portrait.and.arrow.right", "logout", 0xe9ba},
    Entry{"server.rack", "dns", 0xe875},
    Entry{"slider.horizontal.3", "tune", 0xe429},
    Entry{"square.and.arrow.up", "ios_share", 0xe6b8},
    Entry{"stethoscope", "medical_services", 0xf109},
    Entry{"stop.fill", "stop", 0xe047},
    Entry{"text.alignleft", "format_align_left", 0xe236},
    Entry{"xmark", "close", 0xe5cd},
};

} // namespace

// The span views the static array, so it stays valid for the whole run of the program.
std::span<const Entry> table()
{
    return entries;
}

std::optional<QString> glyph(const QString &symbol)
{
    // A linear scan; the symbol names in the table are all distinct, so at most one entry matches.
    for (const Entry &entry : entries) {
        // The comparison is exact and case-sensitive, so "Power" is not found.
        if (symbol == QLatin1String(entry.symbol)) {
            // Every codepoint in the table is below 0x10000, so one QChar holds it; "power" gives
            // the one-character string U+E8AC.
            return QString(QChar(entry.codepoint));
        }
    }
    return std::nullopt;
}

// The same family name the font list in Fonts gives the bundled MaterialIcons file, so the glyphs
// are drawn from it.
QString fontFamily()
{
    return QStringLiteral("Material Icons");
}

} // namespace Icons
