#pragma once

#include <QColor>

// The colour of a status dot. Every screen follows one rule: green for good, amber for middling, red for
// failure, muted4 for unknown or inactive.
enum class IndicatorColor { green, amber, red, muted4 };

namespace IndicatorColors {
// The palette value of the indicator, in sRGB at full opacity.
QColor value(IndicatorColor color);
} // namespace IndicatorColors
