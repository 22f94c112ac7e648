#include "FrameLog.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <utility>
#include <vector>

namespace {

// Lines as Qt 6.4 writes them under the benches' logging rules; the cases below give them in the order
// each render loop writes them.
constexpr const char *rendererLine =
    "qt.scenegraph.time.renderer: time in renderer: total=0ms, preprocess=0, updates=0, rendering=0";
constexpr const char *threadedStart = "qt.scenegraph.time.renderloop: [window 0x55894ac6c610][render thread "
                                      "0x55894af9b270] syncAndRender: start, elapsed since last call: 5 ms";
// Logged both for a pass that drew nothing and for a drawn frame that took under a millisecond.
constexpr const char *threadedZeros = "qt.scenegraph.time.renderloop: [window 0x55894ac6c610][render thread "
                                      "0x55894af9b270] syncAndRender: frame rendered in 0ms, sync=0, "
                                      "render=0, swap=0";
constexpr const char *threadedFrame =
    "qt.scenegraph.time.renderloop: [window 0x55894ac6c610][render thread "
    "0x55894af9b270] syncAndRender: frame rendered in 14ms, sync=1, render=1, "
    "swap=11";
constexpr const char *threadedGuiLine = "qt.scenegraph.time.renderloop: [window 0x55894ac6c610][gui thread] "
                                        "Frame prepared, polish=0 ms, lock=0 ms, blockedForSync=20 ms, "
                                        "animations=0 ms";
constexpr const char *basicFrame =
    "qt.scenegraph.time.renderloop: [window 0x55f8519bfc50][gui thread] "
    "syncAndRender: frame rendered in 13ms, polish=0, sync=0, render=1, swap=11, "
    "perWindowFrameDelta=21";
constexpr const char *softwareFrame =
    "qt.scenegraph.time.renderloop: Frame rendered with 'software' renderloop "
    "in 0ms, polish=0, sync=0, render=0, swap=0, frameDelta=0";
constexpr const char *openGlInfo =
    "qt.rhi.general: OpenGL VENDOR: Mesa/X.org RENDERER: llvmpipe (LLVM 15.0.6, "
    "256 bits) VERSION: 4.5 (Compatibility Profile) Mesa 22.3.6";

} // namespace

// A pass counts as a frame only when the renderer drew in it: the threaded loop's first pass finds the
// window not ready and logs the very words and zeros of a quick drawn frame.
TEST(FrameLog, CountsOnlyPassesInWhichTheRendererDrew)
{
    struct Case
    {
        const char *loop;
        std::vector<std::pair<const char *, bool>> linesAndEndsDrawnFrame;
    };
    const std::vector<Case> cases{
        {"threaded, start-up",
         {{threadedStart, false},
          {threadedZeros, false},
          {threadedStart, false},
          {rendererLine, false},
          {threadedFrame, true},
          {threadedGuiLine, false},
          {threadedStart, false},
          {rendererLine, false},
          {threadedGuiLine, false},
          {threadedZeros, true}}},
        {"threaded, a skipped pass after drawn ones",
         {{rendererLine, false}, {threadedFrame, true}, {threadedZeros, false}}},
        {"basic",
         {{openGlInfo, false},
          {rendererLine, false},
          {basicFrame, true},
          {rendererLine, false},
          {basicFrame, true}}},
        {"software",
         {{rendererLine, false}, {softwareFrame, true}, {rendererLine, false}, {softwareFrame, true}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.loop);
        FrameLog::DrawnFrames drawn;
        for (std::size_t i = 0; i < c.linesAndEndsDrawnFrame.size(); ++i) {
            const auto &[line, endsFrame] = c.linesAndEndsDrawnFrame[i];
            EXPECT_EQ(drawn.read(line), endsFrame) << "line " << i << ": " << line;
        }
    }
}

// The start-up bench starts bare windows on the software renderer only beside a client that chose it.
TEST(FrameLog, NamesTheRendererFromItsLines)
{
    struct Case
    {
        std::vector<const char *> lines;
        const char *text;
        bool software;
    };
    const std::vector<Case> cases{
        {{}, "unknown", false},
        {{rendererLine, softwareFrame}, "Qt Quick software renderer", true},
        {{openGlInfo, threadedStart, threadedFrame},
         "OpenGL: llvmpipe (LLVM 15.0.6, 256 bits), threaded loop",
         false},
        {{openGlInfo, basicFrame}, "OpenGL: llvmpipe (LLVM 15.0.6, 256 bits), basic loop", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        FrameLog::Renderer renderer;
        for (const char *line : c.lines) {
            renderer.read(line);
        }
        EXPECT_EQ(renderer.text(), QString::fromUtf8(c.text));
        EXPECT_EQ(renderer.isSoftware(), c.software);
    }
}
