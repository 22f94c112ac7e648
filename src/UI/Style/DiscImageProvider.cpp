/*
 * Draws a gradient-filled disc for an id naming two colours, and builds that id for QML; source()
 * writes the 'start/end' form, without '#', that requestImage() reads.
 */
#include "UI/Style/DiscImageProvider.h"

#include <QLinearGradient>
#include <QPainter>
#include <QStringList>

DiscImageProvider::DiscImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage DiscImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    const QStringList parts = id.split(QLatin1Char('/'));
    // The colours travel without their '#', which a URL would treat as a fragment.
    const QColor start(QLatin1Char('#') + parts.value(0));
    const QColor end(QLatin1Char('#') + parts.value(1));
    // Anything but exactly two parts, or either colour failing to parse, gives a null image;
    // parts.value() keeps a short id from indexing past the list.
    if (parts.size() != 2 || !start.isValid() || !end.isValid()) {
        return {};
    }
    // With no usable requested size the disc is a 168-pixel square; a non-square request gives an
    // ellipse filling it.
    const QSize pixels = requestedSize.isValid() && !requestedSize.isEmpty()
                             ? requestedSize
                             : QSize(defaultDiameter, defaultDiameter);
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QLinearGradient fill(0, 0, pixels.width(), pixels.height());
    fill.setColorAt(0, start);
    fill.setColorAt(1, end);
    painter.setBrush(fill);
    painter.drawEllipse(QRectF(QPointF(0, 0), pixels));
    painter.end();
    if (size) {
        *size = image.size();
    }
    return image;
}

QUrl DiscsSingleton::source(const QColor &start, const QColor &end)
{
    return QUrl(
        QStringLiteral("image://%1/%2/%3")
            .arg(QLatin1String(DiscImageProvider::providerId), start.name().mid(1), end.name().mid(1)));
}
