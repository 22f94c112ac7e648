/*
 * Maps each indicator colour to a fixed RGB value; a value outside the enum yields a default,
 * invalid QColor.
 */
#include "UI/IndicatorColor.h"

namespace IndicatorColors {

QColor value(IndicatorColor color)
{
    switch (color) {
    case IndicatorColor::green:
        return QColor::fromRgb(52, 199, 89);
    case IndicatorColor::amber:
        return QColor::fromRgb(245, 166, 35);
    case IndicatorColor::red:
        return QColor::fromRgb(255, 59, 48);
    case IndicatorColor::muted4:
        return QColor::fromRgb(153, 153, 153);
    }
    return {};
}

} // namespace IndicatorColors
