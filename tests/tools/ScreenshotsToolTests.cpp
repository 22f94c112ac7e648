/*
 * Runs the screenshots tool, whose path comes from the QV_SCREENSHOTS_TOOL macro, writing into a
 * temporary folder, then checks the images it wrote. There must be at least five English images.
 * Each must have a Chinese counterpart of the same size, and every image must show more than 20
 * colours. The section image must also differ between the two languages.
 */
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Enough colours that something besides a background was drawn.
int distinctColours(const QImage &image)
{
    QSet<QRgb> colours;
    // Sampling every third pixel each way keeps the count cheap: a 300×300 image gives 100×100
    // samples.
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3) {
            colours.insert(image.pixel(x, y));
        }
    }
    return int(colours.size());
}

TEST(ScreenshotsTool, RendersEverySceneInBothLanguagesIntoNonBlankImages)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tool.start(QStringLiteral(QV_SCREENSHOTS_TOOL), {folder.path()});
    // Allows 240000 ms, four minutes, for the tool to render every scene in both languages.
    ASSERT_TRUE(tool.waitForFinished(240000));
    ASSERT_EQ(tool.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(tool.exitCode(), 0);

    const QStringList english = QDir(folder.path()).entryList({QStringLiteral("*-en.png")});
    ASSERT_GE(english.size(), 5) << english.join(' ').toStdString();
    for (const QString &name : english) {
        SCOPED_TRACE(name.toStdString());
        const QImage en(QDir(folder.path()).filePath(name));
        // The Chinese image's name is the English one with -en. replaced by -zh., so every English
        // image must have its pair.
        const QImage zh(QDir(folder.path())
                            .filePath(QString(name).replace(QStringLiteral("-en."), QStringLiteral("-zh."))));
        ASSERT_FALSE(en.isNull());
        ASSERT_FALSE(zh.isNull());
        EXPECT_GT(distinctColours(en), 20);
        EXPECT_GT(distinctColours(zh), 20);
        EXPECT_EQ(en.size(), zh.size());
    }
    // The Chinese gallery is not the English one: its texts differ.
    const QImage en(QDir(folder.path()).filePath(QStringLiteral("section-en.png")));
    const QImage zh(QDir(folder.path()).filePath(QStringLiteral("section-zh.png")));
    EXPECT_NE(en, zh);
}

} // namespace
