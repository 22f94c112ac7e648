/*
 * Maps each indicator state to its Theme colour; amber comes from Theme's top level, and the
 * others come from the palette.
 */
#include "UI/Style/IndicatorColor.h"

#include "UI/Style/Theme.h"

namespace IndicatorColors {

QColor value(IndicatorColor color)
{
    switch (color) {
    case IndicatorColor::green:
        return Theme::Color::green();
    case IndicatorColor::amber:
        return Theme::amber();
    case IndicatorColor::red:
        return Theme::Color::red();
    case IndicatorColor::muted4:
        return Theme::Color::muted4();
    }
    // Reached only for a value outside the four enumerators, and gives an invalid QColor.
    return {};
}

} // namespace IndicatorColors
