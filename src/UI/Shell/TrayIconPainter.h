#pragma once

#include "UI/Shell/TraySymbol.h"

#include <QIcon>
#include <QImage>

#include <array>

// Draws the tray symbols. Each carries a thin edge in a contrasting shade, so that a grey or coloured
// symbol stays visible on dark and on light panels alike.
namespace TrayIconPainter {

// The square sizes, in logical pixels, that tray hosts ask for.
inline constexpr std::array sizes{16, 22, 24, 32};

// The symbol in a transparent square of size logical pixels at the device pixel ratio.
QImage image(const TraySymbol &symbol, int size, qreal devicePixelRatio);
// Every size, for ordinary and for high-density screens (ratio 2).
QIcon icon(const TraySymbol &symbol);

} // namespace TrayIconPainter
