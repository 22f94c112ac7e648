/*
 * Registers the bundled Inter weights and the icon font from resources, substitutes Noto Sans CJK
 * SC for glyphs Inter lacks, and sets a 13-pixel Inter as the application's default font.
 */
#include "UI/Fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLoggingCategory>

#include <array>

namespace Fonts {

namespace {

Q_LOGGING_CATEGORY(fontsLog, "ui.fonts")

// Regular, medium, semibold, bold and heavy: the weights the design uses.
constexpr std::array embedded{
    ":/fonts/Inter-Regular.otf", ":/fonts/Inter-Medium.otf",    ":/fonts/Inter-SemiBold.otf",
    ":/fonts/Inter-Bold.otf",    ":/fonts/Inter-ExtraBold.otf", ":/fonts/MaterialIcons-Regular.ttf",
};

} // namespace

QString family()
{
    return QStringLiteral("Inter");
}

void install()
{
    // The static flag makes repeat calls return at once, so the fonts are registered only once per
    // process.
    static bool installed = false;
    if (installed) {
        return;
    }
    installed = true;
    for (const char *path : embedded) {
        // A font that fails to load is only logged; the others still load and Qt falls back for
        // the missing one.
        if (QFontDatabase::addApplicationFont(QLatin1String(path)) < 0) {
            qCWarning(fontsLog) << "could not load" << path;
        }
    }
    // The substitution must name the family Inter registers under, which family() gives.
    QFont::insertSubstitutions(family(), {QStringLiteral("Noto Sans CJK SC")});
    QFont font(family());
    font.setPixelSize(13);
    QGuiApplication::setFont(font);
}

} // namespace Fonts
