/*
 * Tests the tray symbol: the shape and colour chosen for each connection state, and the tool tip
 * taken from the state's label. It also tests TrayIconPainter's images at each listed size, at
 * device pixel ratios 1 and 2. visiblePixels composites an image over a solid panel and counts the
 * pixels that differ strongly from it. This lets the tests require every symbol to stay visible on
 * both black and white panels, and the symbols of different states to differ. The icon test checks
 * that QIcon returns, for each size and ratio, the same image the painter draws directly.
 */
#include "UI/Shell/TrayIconPainter.h"

#include "UI/Fixtures/EveryConnectionState.h"
#include "UI/Style/Theme.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QPixmap>

namespace {

using Shape = TraySymbol::Shape;

TEST(TraySymbolTest, EachStateHasItsShapeAndColour)
{
    const QColor green = QColor::fromRgbF(0.2f, 0.78f, 0.35f);
    const QColor grey = Theme::System::secondaryLabel();
    const QColor red(0xFF, 0x3B, 0x30);
    // In the cases' order, as in everyConnectionState().
    const TraySymbol expected[] = {
        {Shape::circleFill, green},  {Shape::circleDotted, grey}, {Shape::exclamationmarkCircleFill, red},
        {Shape::circle, grey},       {Shape::circle, grey},       {Shape::circleDotted, grey},
        {Shape::circleDotted, grey}, {Shape::circleDotted, grey}, {Shape::circle, grey},
        {Shape::circleDotted, grey}, {Shape::circle, grey},       {Shape::circle, grey},
    };
    const auto states = everyConnectionState();
    for (std::size_t i = 0; i < states.size(); ++i) {
        // Pairs by index, so everyConnectionState must list twelve states in the table's order.
        EXPECT_EQ(TraySymbol::forState(states[i].kind()), expected[i]) << i;
    }
}

TEST(TraySymbolTest, TheToolTipIsTheStatesLabel)
{
    const auto state = ConnectionState::downloadingConfig();
    EXPECT_EQ(TraySymbol::toolTip(state, AppLanguage::english), QStringLiteral("fetching config…"));
    EXPECT_EQ(TraySymbol::toolTip(state, AppLanguage::chinese), QStringLiteral("正在获取配置…"));
    // For `system`, the tool tip equals the label in the language AppLanguages::systemResolved
    // picks.
    EXPECT_EQ(TraySymbol::toolTip(state, AppLanguage::system),
              state.displayLabel(AppLanguages::systemResolved()));
}

// The image laid on a panel of one shade; counts the pixels that stand out from it.
int visiblePixels(const QImage &symbol, const QColor &panel)
{
    // The canvas is filled with the panel colour first, so transparent parts of the symbol show
    // the panel.
    QImage shown(symbol.size(), QImage::Format_ARGB32_Premultiplied);
    shown.fill(panel);
    {
        QPainter painter(&shown);
        // Converting a copy gives a predictable format to draw, whatever format the symbol came
        // in.
        painter.drawImage(QPoint(0, 0), symbol.copy().convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
    int count = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QColor c = shown.pixelColor(x, y);
            // This is the colour distance summed over the three channels, with alpha ignored.
            // White on black differs by 765; a mid grey of 128 on black differs by 384. Both
            // exceed 120 and count.
            const int difference = std::abs(c.red() - panel.red()) + std::abs(c.green() - panel.green()) +
                                   std::abs(c.blue() - panel.blue());
            count += difference > 120 ? 1 : 0;
        }
    }
    return count;
}

TEST(TrayIconPainterTest, EveryShapeIsDrawnDistinctlyAndStaysVisibleOnDarkAndLightPanels)
{
    const std::vector<Shape> shapes{Shape::circleFill, Shape::circleDotted, Shape::exclamationmarkCircleFill,
                                    Shape::circle};
    for (const int size : TrayIconPainter::sizes) {
        for (const qreal ratio : {1.0, 2.0}) {
            SCOPED_TRACE(testing::Message() << size << "@" << ratio);
            std::vector<QImage> images;
            for (const ConnectionState &state : everyConnectionState()) {
                const QImage image = TrayIconPainter::image(TraySymbol::forState(state.kind()), size, ratio);
                // The pixel size is the logical size times the ratio; a size of 16 at ratio 2
                // gives a 32 by 32 image.
                EXPECT_EQ(image.size(), QSize(size * ratio, size * ratio));
                EXPECT_EQ(image.devicePixelRatio(), ratio);
                const int area = image.width() * image.height();
                // At least a thirtieth of the square stands out on either kind of panel.
                EXPECT_GT(visiblePixels(image, Qt::black) * 30, area)
                    << state.displayLabel(AppLanguage::english).toStdString();
                EXPECT_GT(visiblePixels(image, Qt::white) * 30, area)
                    << state.displayLabel(AppLanguage::english).toStdString();
                images.push_back(image);
            }
            // Connected, reconnecting, failed and idle: four different symbols.
            const std::vector<QImage> distinct{images[0], images[1], images[2], images[4]};
            for (std::size_t a = 0; a < distinct.size(); ++a) {
                for (std::size_t b = a + 1; b < distinct.size(); ++b) {
                    EXPECT_NE(distinct[a], distinct[b]) << a << " " << b;
                }
            }
            // idle and disconnected share theirs.
            EXPECT_EQ(images[4], images[11]);
        }
    }
}

TEST(TrayIconPainterTest, TheIconHoldsEverySizeForOrdinaryAndHighDensityScreens)
{
    const TraySymbol symbol = TraySymbol::forState(ConnectionState::Kind::failed);
    const QIcon icon = TrayIconPainter::icon(symbol);
    for (const int size : TrayIconPainter::sizes) {
        for (const qreal ratio : {1.0, 2.0}) {
            const QPixmap pixmap = icon.pixmap(QSize(size, size), ratio);
            // The pixmap is converted to premultiplied ARGB before it is compared with the
            // painter's image.
            EXPECT_EQ(pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                      TrayIconPainter::image(symbol, size, ratio))
                << size << "@" << ratio;
        }
    }
}

} // namespace
