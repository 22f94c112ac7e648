#pragma once

#include <QColor>

// The system's semantic colours, for the few views drawn in them rather than in the palette.
namespace PlatformColors {

inline QColor green()
{
    return QColor(0x34, 0xC7, 0x59);
}
inline QColor red()
{
    return QColor(0xFF, 0x3B, 0x30);
}
inline QColor orange()
{
    return QColor(0xFF, 0x95, 0x00);
}
// Secondary label colour: black at half opacity.
inline QColor secondary()
{
    return QColor::fromRgbF(0, 0, 0, 0.5);
}

} // namespace PlatformColors
