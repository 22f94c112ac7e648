#include "UI/Style/DiscImageProvider.h"

#include <gtest/gtest.h>

TEST(DiscImage, ADiagonalGradientDiscWithASmoothEdgeAtTheRequestedSize)
{
    DiscImageProvider provider;
    const QUrl url = DiscsSingleton::source(QColor(0, 0, 0), QColor(200, 100, 0));
    ASSERT_EQ(url.scheme(), QStringLiteral("image"));
    ASSERT_EQ(url.host(), QStringLiteral("disc"));
    QSize size;
    const QImage disc = provider.requestImage(url.path().mid(1), &size, QSize(336, 336));
    ASSERT_EQ(disc.size(), QSize(336, 336));
    EXPECT_EQ(size, disc.size());

    // Outside the circle nothing; the middle is the middle of the gradient; it darkens towards the top left.
    EXPECT_EQ(qAlpha(disc.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(disc.pixel(335, 335)), 0);
    const QColor middle = disc.pixelColor(168, 168);
    EXPECT_NEAR(middle.red(), 100, 2);
    EXPECT_NEAR(middle.green(), 50, 2);
    EXPECT_LT(disc.pixelColor(60, 60).red(), disc.pixelColor(276, 276).red());
    EXPECT_EQ(disc.pixelColor(20, 168).red(), disc.pixelColor(168, 20).red())
        << "the gradient runs corner to corner";

    // The edge is antialiased: along a row through the middle the alpha rises through partial values.
    int partial = 0;
    for (int x = 0; x < 336; ++x) {
        const int alpha = qAlpha(disc.pixel(x, 100));
        partial += alpha > 0 && alpha < 255 ? 1 : 0;
    }
    EXPECT_GE(partial, 2);

    EXPECT_TRUE(provider.requestImage(QStringLiteral("zz/000000"), nullptr, QSize()).isNull());
    EXPECT_EQ(provider.requestImage(url.path().mid(1), nullptr, QSize()).size(),
              QSize(DiscImageProvider::defaultDiameter, DiscImageProvider::defaultDiameter));
}
