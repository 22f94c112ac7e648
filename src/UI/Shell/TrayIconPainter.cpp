/*
 * Draws each tray symbol as a vector path. shapePath picks the outline for the shape, and image
 * strokes it with a contrasting edge and then fills it with the symbol's colour. icon gathers
 * images at every listed size and at ratios 1 and 2 into one QIcon.
 */
#include "UI/Shell/TrayIconPainter.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <numbers>

namespace {

using Shape = TraySymbol::Shape;

// Relative luminance of the colour's own shade, alpha left aside.
double luminance(const QColor &color)
{
    // Weighted sum of the channel values as given: pure white scores 1 and pure green 0.7152.
    return 0.2126 * color.redF() + 0.7152 * color.greenF() + 0.0722 * color.blueF();
}

QColor edgeColor(const QColor &fill)
{
    // Dark fills get a white edge and light ones a black edge; red (1, 0, 0) scores 0.2126, so it
    // is edged in white.
    return luminance(fill) < 0.5 ? QColor::fromRgbF(1, 1, 1, 0.85f) : QColor::fromRgbF(0, 0, 0, 0.55f);
}

QPainterPath disc(QPointF centre, qreal radius)
{
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    return path;
}

QPainterPath ring(QPointF centre, qreal radius)
{
    // The hole is 74% of the radius, leaving a band about a quarter of the radius wide.
    return disc(centre, radius).subtracted(disc(centre, radius * 0.74));
}

QPainterPath dottedRing(QPointF centre, qreal radius)
{
    constexpr int dotCount = 8;
    const qreal dotRadius = radius * 0.25;
    QPainterPath path;
    for (int i = 0; i < dotCount; ++i) {
        const qreal angle = 2 * std::numbers::pi * i / dotCount;
        // Each dot is pulled in by its own radius, so the outer dot edges meet the full circle;
        // the eight dots sit 45 degrees apart, the first on the right.
        const QPointF at(centre.x() + (radius - dotRadius) * std::cos(angle),
                         centre.y() + (radius - dotRadius) * std::sin(angle));
        path.addEllipse(at, dotRadius, dotRadius);
    }
    return path;
}

QPainterPath exclamationDisc(QPointF centre, qreal radius)
{
    const qreal barWidth = radius * 0.28;
    QPainterPath mark;
    mark.addRoundedRect(QRectF(centre.x() - barWidth / 2, centre.y() - radius * 0.6, barWidth, radius * 0.72),
                        barWidth / 2, barWidth / 2);
    mark.addEllipse(QPointF(centre.x(), centre.y() + radius * 0.42), barWidth * 0.6, barWidth * 0.6);
    // The bar and the dot are cut out of the disc, so the mark shows whatever lies behind the
    // icon.
    return disc(centre, radius).subtracted(mark);
}

QPainterPath shapePath(Shape shape, QPointF centre, qreal radius)
{
    switch (shape) {
    case Shape::circleFill:
        return disc(centre, radius);
    case Shape::circleDotted:
        return dottedRing(centre, radius);
    case Shape::exclamationmarkCircleFill:
        return exclamationDisc(centre, radius);
    case Shape::circle:
        return ring(centre, radius);
    }
    return {};
}

} // namespace

namespace TrayIconPainter {

QImage image(const TraySymbol &symbol, int size, qreal devicePixelRatio)
{
    const int pixels = static_cast<int>(std::lround(size * devicePixelRatio));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);

    // In logical pixels: one pixel of edge at 16, two at 32.
    const qreal edge = size / 16.0;
    const QPointF centre(size / 2.0, size / 2.0);
    // At size 16, the edge is 1 and the radius 8 - 1 - 0.96 = 6.04; the stroke's outer pixel then
    // reaches 7.04 and stays inside the square.
    const QPainterPath path = shapePath(symbol.shape, centre, size / 2.0 - edge - size * 0.06);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.strokePath(path,
                       QPen(edgeColor(symbol.color), 2 * edge, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Replacing rather than blending keeps a translucent fill from showing the edge's inner half.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillPath(path, symbol.color);
    return image;
}

QIcon icon(const TraySymbol &symbol)
{
    QIcon icon;
    for (const int size : sizes) {
        for (const qreal ratio : {1.0, 2.0}) {
            icon.addPixmap(QPixmap::fromImage(image(symbol, size, ratio)));
        }
    }
    return icon;
}

} // namespace TrayIconPainter
