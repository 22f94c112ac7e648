#pragma once

#include <QString>

// Inter, embedded with its licence, is the interface's font; Chinese text falls back to the system's
// Noto Sans CJK SC through fontconfig (too large to embed). Sizes are pixel sizes; a weight Inter
// lacks maps to the nearest one it has.
namespace Fonts {

QString family();
// Adds the embedded fonts, points Chinese at Noto Sans CJK SC and makes Inter the application font.
// Idempotent; needs a QGuiApplication.
void install();

} // namespace Fonts
