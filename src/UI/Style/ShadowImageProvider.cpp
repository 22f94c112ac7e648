/*
 * Parses a shadow image id into corner radius, blur radius and colour, and builds that id for QML;
 * source() writes the form that requestImage() reads. Ids that fail to parse, or that exceed the
 * ShadowImage limits, give a null image rather than a clamped one. The requested size is ignored,
 * because the nine-patch's size follows from the radii.
 */
#include "UI/Style/ShadowImageProvider.h"

#include "UI/Style/ShadowImage.h"

#include <QColor>
#include <QStringList>

ShadowImageProvider::ShadowImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage ShadowImageProvider::requestImage(const QString &id, QSize *size, const QSize &)
{
    const QStringList parts = id.split(QLatin1Char('/'));
    bool cornerOk = false;
    bool blurOk = false;
    const int cornerRadius = parts.value(0).toInt(&cornerOk);
    const double blurRadius = parts.value(1).toDouble(&blurOk);
    // The colour travels without its '#', which a URL would treat as a fragment.
    const QString hex = parts.value(2);
    // Six or eight hex digits admit only #rrggbb and #aarrggbb, although QColor would also parse
    // other lengths.
    const QColor color(QLatin1Char('#') + hex);
    // Any page can ask for an image: what no shadow of ours uses is refused rather than drawn.
    const bool bounded = cornerRadius >= 0 && cornerRadius <= ShadowImage::maxCornerRadius &&
                         blurRadius >= 0 && blurRadius <= ShadowImage::maxBlurRadius &&
                         (hex.size() == 6 || hex.size() == 8);
    if (parts.size() != 3 || !cornerOk || !blurOk || !color.isValid() || !bounded) {
        return {};
    }
    QImage image = ShadowImage::render(cornerRadius, blurRadius, color);
    if (size) {
        *size = image.size();
    }
    return image;
}

QUrl ShadowsSingleton::source(int cornerRadius, double blurRadius, const QColor &color)
{
    // HexArgb keeps the alpha in the URL: black at 6 % becomes 0f000000.
    const QString name = color.name(QColor::HexArgb).mid(1);
    return QUrl(QStringLiteral("image://%1/%2/%3/%4")
                    .arg(QLatin1String(ShadowImageProvider::providerId))
                    .arg(cornerRadius)
                    .arg(blurRadius)
                    .arg(name));
}

int ShadowsSingleton::margin(double blurRadius)
{
    return ShadowImage::margin(blurRadius);
}
