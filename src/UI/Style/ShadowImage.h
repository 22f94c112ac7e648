#pragma once

#include <QColor>
#include <QImage>

// Drop shadows drawn from pre-blurred images, so every scene-graph renderer (software included) shows
// them. The image is a nine-patch: a rounded rectangle with corner radius r, blurred, with a margin m of
// blur around it; its corners are (m + r) square and its one-pixel middle row and column stretch.
namespace ShadowImage {

// The largest radii drawn: above every shadow the Theme and the controls use, and small enough that an
// image stays under a megabyte. render() and margin() clamp to them; the image provider refuses beyond.
inline constexpr int maxCornerRadius = 128;
inline constexpr double maxBlurRadius = 64;

// Room the blur needs around the shape: three standard deviations.
int margin(double blurRadius);
// The blurred rounded rectangle in the given colour (its alpha scales the shadow).
QImage render(int cornerRadius, double blurRadius, const QColor &color);

} // namespace ShadowImage
