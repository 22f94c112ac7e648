/*
 * Keeps the list of font files bundled as resources, and registers once those whose family the
 * system lacks before making Inter the application font. install() relies on missingFrom() to
 * compare each file's family against the families the font database already reports.
 */
#include "UI/Style/Fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLoggingCategory>

#include <array>

namespace Fonts {

namespace {

Q_LOGGING_CATEGORY(fontsLog, "ui.fonts")

struct EmbeddedFont
{
    const char *path;
    const char *family;
};

// Regular, medium, semibold, bold and heavy: the weights the design uses.
constexpr std::array embedded{
    EmbeddedFont{":/fonts/Inter-Regular.otf", "Inter"},
    EmbeddedFont{":/fonts/Inter-Medium.otf", "Inter"},
    EmbeddedFont{":/fonts/Inter-SemiBold.otf", "Inter"},
    EmbeddedFont{":/fonts/Inter-Bold.otf", "Inter"},
    EmbeddedFont{":/fonts/Inter-ExtraBold.otf", "Inter"},
    EmbeddedFont{":/fonts/MaterialIcons-Regular.ttf", "Material Icons"},
};

} // namespace

QString family()
{
    return QStringLiteral("Inter");
}

QStringList missingFrom(const QStringList &systemFamilies)
{
    QStringList paths;
    for (const EmbeddedFont &font : embedded) {
        // The check is by family alone, so an installed Inter family skips all five Inter files at
        // once.
        if (!systemFamilies.contains(QLatin1String(font.family))) {
            paths.append(QLatin1String(font.path));
        }
    }
    return paths;
}

void install()
{
    // Set before the loop, so a second call returns at once even when a font failed to load.
    static bool installed = false;
    if (installed) {
        return;
    }
    installed = true;
    for (const QString &path : missingFrom(QFontDatabase::families())) {
        // A failed load is only logged, and the remaining files are still tried.
        if (QFontDatabase::addApplicationFont(path) < 0) {
            qCWarning(fontsLog) << "could not load" << path;
        }
    }
    QFont::insertSubstitutions(family(), {QStringLiteral("Noto Sans CJK SC")});
    QFont font(family());
    // A pixel size, like every size in the design, rather than a point size.
    font.setPixelSize(13);
    QGuiApplication::setFont(font);
}

} // namespace Fonts
