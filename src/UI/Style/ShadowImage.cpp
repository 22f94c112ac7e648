/*
 * Renders a shadow nine-patch on the CPU. It paints an antialiased rounded square into an 8-bit
 * mask, turns the mask into floats and blurs it with three box-blur passes per axis that
 * approximate a Gaussian. It then copies the corners and one middle row and column into a smaller
 * image tinted with the colour. The blur radius is halved to a standard deviation and the margin
 * is three of those, so margin() and render() agree on the patch size.
 */
#include "UI/Style/ShadowImage.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace ShadowImage {

namespace {

// NaN or infinite radii become 0, which means no blur; other radii are held to 0 through 64.
double boundedBlur(double blurRadius)
{
    return std::isfinite(blurRadius) ? std::clamp(blurRadius, 0.0, maxBlurRadius) : 0.0;
}

// The design's shadow radius is the blur's standard deviation doubled.
double sigmaFor(double blurRadius)
{
    return boundedBlur(blurRadius) / 2;
}

// Three box blurs of these widths come close to one Gaussian of the given deviation.
std::array<int, 3> boxWidths(double sigma)
{
    constexpr int passes = 3;
    const double ideal = std::sqrt(12 * sigma * sigma / passes + 1);
    int lower = int(std::floor(ideal));
    // Box widths are odd, so each box is centred on its pixel.
    if (lower % 2 == 0) {
        --lower;
    }
    const int upper = lower + 2;
    const double m =
        (12 * sigma * sigma - passes * lower * lower - 4 * passes * lower - 3 * passes) / (-4 * lower - 4);
    // For sigma 2: ideal is √17 ≈ 4.12, lower becomes 3 and upper 5, m = (48 − 27 − 36 − 9) / −16
    // = 1.5, which rounds to 2, giving widths {3, 3, 5}.
    const int lowerCount = int(std::lround(m));
    std::array<int, 3> widths{};
    for (int i = 0; i < passes; ++i) {
        // A width of 1 means radius 0, a pass that leaves the line unchanged.
        widths[i] = std::max(1, i < lowerCount ? lower : upper);
    }
    return widths;
}

// One running-sum box blur along a line of `count` values spaced `stride` apart.
void boxBlurLine(std::vector<float> &values, int start, int count, int stride, int radius)
{
    // The line is copied first, so the running sum reads unblurred values while the results are
    // written back in place.
    std::vector<float> line(count);
    for (int i = 0; i < count; ++i) {
        line[i] = values[start + i * stride];
    }
    const float scale = 1.0f / float(2 * radius + 1);
    float sum = 0;
    // Pixels beyond the line count as zero, as if the mask went on transparent.
    for (int i = -radius; i <= radius; ++i) {
        sum += (i >= 0 && i < count) ? line[i] : 0.0f;
    }
    for (int i = 0; i < count; ++i) {
        values[start + i * stride] = sum * scale;
        const int leaving = i - radius;
        const int entering = i + radius + 1;
        // The window slides one pixel: the value entering on the right is added and the one
        // leaving on the left is dropped, so each pixel costs the same whatever the radius.
        sum += (entering < count ? line[entering] : 0.0f) - (leaving >= 0 ? line[leaving] : 0.0f);
    }
}

void gaussianBlur(std::vector<float> &values, int width, int height, double sigma)
{
    // A deviation of zero, from a blur radius of 0, leaves the mask sharp.
    if (sigma <= 0) {
        return;
    }
    // Each width blurs every row and then every column before the next width is applied.
    for (int box : boxWidths(sigma)) {
        const int radius = (box - 1) / 2;
        for (int y = 0; y < height; ++y) {
            boxBlurLine(values, y * width, width, 1, radius);
        }
        for (int x = 0; x < width; ++x) {
            boxBlurLine(values, x, height, width, radius);
        }
    }
}

std::vector<float> shapeMask(int size, int marginPx, int cornerRadius, int side)
{
    QImage mask(size, size, QImage::Format_Alpha8);
    // Format_Alpha8 holds one coverage byte per pixel, which is read back below as 0 to 1.
    mask.fill(0);
    {
        // Scoped so the painter finishes before the mask's scanlines are read.
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(marginPx, marginPx, side, side), cornerRadius, cornerRadius);
        painter.fillPath(path, Qt::black);
    }
    std::vector<float> values(std::size_t(size) * std::size_t(size));
    for (int y = 0; y < size; ++y) {
        const uchar *line = mask.constScanLine(y);
        for (int x = 0; x < size; ++x) {
            values[std::size_t(y) * std::size_t(size) + std::size_t(x)] = float(line[x]) / 255.0f;
        }
    }
    return values;
}

} // namespace

int margin(double blurRadius)
{
    // Three deviations rounded up: blur radius 20 gives sigma 10 and a 30-pixel margin, and radius
    // 0 gives 0.
    return int(std::ceil(3 * sigmaFor(blurRadius)));
}

QImage render(int cornerRadius, double blurRadius, const QColor &color)
{
    // Corner radii outside 0 to 128 are clamped here, not refused.
    cornerRadius = std::clamp(cornerRadius, 0, maxCornerRadius);
    const int marginPx = margin(blurRadius);
    // Blur a shape whose straight sides are long enough that the middle of each side is not reached by
    // the blur of the opposite one; the stretched middle row and column must be an endless edge.
    const int side = 2 * cornerRadius + 2 * marginPx + 1;
    // For corner 12 and blur 20: a margin of 30, a side of 24 + 60 + 1 = 85, and a mask 145 pixels
    // square.
    const int blurredSize = side + 2 * marginPx;
    std::vector<float> alpha = shapeMask(blurredSize, marginPx, cornerRadius, side);
    gaussianBlur(alpha, blurredSize, blurredSize, sigmaFor(blurRadius));

    // In the same example corner is 42 and the output is 85 pixels square; pixel 42 takes the
    // mask's centre (72), and pixel 84 maps to 145 − 1 = 144, the same distance from the mask's
    // far edge.
    const int corner = marginPx + cornerRadius;
    const int size = 2 * corner + 1;
    const auto source = [&](int at) {
        return at < corner ? at : at == corner ? blurredSize / 2 : blurredSize - (size - at);
    };
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // The colour's alpha scales the blurred coverage, so a 6 % black shadow is at most 6 % opaque.
    const float opacity = float(color.alphaF());
    for (int y = 0; y < size; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        const std::size_t row = std::size_t(source(y)) * std::size_t(blurredSize);
        for (int x = 0; x < size; ++x) {
            // Clamped, because float rounding in the blur can stray slightly outside 0 to 1.
            const float a = std::clamp(alpha[row + std::size_t(source(x))], 0.0f, 1.0f);
            QColor pixel = color;
            pixel.setAlphaF(a * opacity);
            // The image format is premultiplied, so each pixel is premultiplied before it is
            // stored.
            line[x] = qPremultiply(pixel.rgba());
        }
    }
    return image;
}

} // namespace ShadowImage
