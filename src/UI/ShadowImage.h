#pragma once

#include <QColor>
#include <QImage>

// Drop shadows drawn from pre-blurred images, so every scene-graph renderer (software included) shows
// them. The image is a nine-patch: a rounded rectangle with corner radius r, blurred, with a margin m of
// blur around it; its corners are (m + r) square and its one-pixel middle row and column stretch.
namespace ShadowImage {

// Room the blur needs around the shape: three standard deviations.
int margin(double blurRadius);
// The blurred rounded rectangle in the given colour (its alpha scales the shadow).
QImage render(int cornerRadius, double blurRadius, const QColor &color);

} // namespace ShadowImage
