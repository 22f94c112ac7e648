/*
 * Checks the shadow nine-patch drawn by ShadowImage and the provider that serves it from ids of
 * the form corner/radius/colour. The image is the corner plus the margin on each side around one
 * middle pixel: opaque at the centre, fading outward and mirrored on both axes. The provider
 * refuses any id it cannot parse and any size beyond what shadows use. Called directly, render()
 * clamps instead.
 */
#include "UI/Style/ShadowImage.h"
#include "UI/Style/ShadowImageProvider.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

int alphaAt(const QImage &image, int x, int y)
{
    return qAlpha(image.pixel(x, y));
}

TEST(ShadowImage, IsASymmetricNinePatchThatFadesToNothing)
{
    const int corner = 20;
    const int margin = ShadowImage::margin(20);
    const QImage image = ShadowImage::render(corner, 20, QColor(0, 0, 0, 255));
    // Corner and margin on both sides plus one stretchable middle pixel give an odd size, so size
    // / 2 is the exact centre.
    const int size = 2 * (margin + corner) + 1;
    ASSERT_EQ(image.size(), QSize(size, size));
    const int middle = size / 2;
    // Solid under the shape's middle, faint at the outer edge, mirrored on both axes.
    EXPECT_GT(alphaAt(image, middle, middle), 240);
    EXPECT_LT(alphaAt(image, 0, middle), 4);
    EXPECT_LT(alphaAt(image, 0, 0), 2);
    // Stepping by 7 samples the profile without checking every pixel; mirrored pairs may differ by
    // one level of alpha.
    for (int i = 0; i < size; i += 7) {
        EXPECT_NEAR(alphaAt(image, i, middle), alphaAt(image, size - 1 - i, middle), 1) << i;
        EXPECT_NEAR(alphaAt(image, middle, i), alphaAt(image, middle, size - 1 - i), 1) << i;
    }
    // The edge is soft: half strength near the shape's own outline.
    EXPECT_NEAR(alphaAt(image, margin, middle), 128, 40);
}

TEST(ShadowImage, ColourAndOpacityCarryThrough)
{
    const QImage image = ShadowImage::render(84, 28, QColor(52, 199, 89, 115));
    // qUnpremultiply divides the channels by alpha; a premultiplied green at alpha 115 would read
    // near 199 × 115 / 255 ≈ 90 instead of 199.
    const QColor centre =
        QColor::fromRgba(qUnpremultiply(image.pixel(image.width() / 2, image.height() / 2)));
    EXPECT_NEAR(centre.alpha(), 115, 2);
    EXPECT_NEAR(centre.green(), 199, 3);
}

TEST(ShadowImage, ProviderParsesItsUrlAndRefusesNonsense)
{
    ShadowImageProvider provider;
    const QUrl url = ShadowsSingleton::source(12, 8, QColor(0, 0, 0, 20));
    ASSERT_EQ(url.scheme(), QStringLiteral("image"));
    QSize size;
    const QImage image = provider.requestImage(url.path().mid(1), &size, {});
    EXPECT_FALSE(image.isNull());
    EXPECT_EQ(size, image.size());
    // Each id here is refused: empty, too few or too many parts, a non-numeric corner, a negative
    // corner, and a colour that is not hex.
    for (const char *id : {"", "12/8", "x/8/14000000", "12/8/nothex", "-3/8/14000000", "12/8/14000000/1"}) {
        EXPECT_TRUE(provider.requestImage(QLatin1String(id), nullptr, {}).isNull()) << id;
    }
}

TEST(ShadowImage, ProviderRefusesWhatNoShadowUsesAndRenderStaysSmall)
{
    // Any page can name an image: these once aborted on a size overflow or took minutes and gigabytes.
    ShadowImageProvider provider;
    // The refused ids include a corner of 129 and a radius of 65, each one past the largest sizes
    // accepted below, as well as huge, non-finite and exponent radii and colours that are not
    // eight hex digits.
    for (const char *id : {"1073741823/8/14000000", "20000/8/14000000", "129/8/14000000", "12/65/14000000",
                           "12/20000/14000000", "12/1e308/14000000", "12/nan/14000000", "12/inf/14000000",
                           "12/-inf/14000000", "12/8/#000", "12/8/fff", "12/8/transparent"}) {
        EXPECT_TRUE(provider.requestImage(QLatin1String(id), nullptr, {}).isNull()) << id;
    }
    QSize size;
    EXPECT_FALSE(provider.requestImage(QStringLiteral("128/64/14000000"), &size, {}).isNull());
    // 449 = 2 × (96 + 128) + 1: corner 128 with radius 64, the largest accepted, gives margin 96,
    // the same cap margin() reaches for 1e308.
    EXPECT_EQ(size, QSize(449, 449));
    // Called directly, the drawing clamps instead.
    EXPECT_EQ(ShadowImage::render(1073741823, 1e308, Qt::black).size(), QSize(449, 449));
    EXPECT_EQ(ShadowImage::margin(1e308), 96);
    // A NaN radius yields a zero margin rather than spreading NaN into the image size.
    EXPECT_EQ(ShadowImage::margin(std::numeric_limits<double>::quiet_NaN()), 0);
}

} // namespace
