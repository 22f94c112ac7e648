/*
 * Checks SceneGraphChoice::choose over a table of environments, render-node presence and whether
 * the X display renders direct. The environment decides first. A non-empty QT_QUICK_BACKEND gives
 * askedFor whatever the hardware. LIBGL_ALWAYS_SOFTWARE set to 1 forces software, while 0 or false
 * do not. Otherwise software is chosen when there is no render node or the display does not render
 * direct. An unknown display answer (nullopt) does not by itself force software.
 */
#include "App/SceneGraphChoice.h"

#include <gtest/gtest.h>

using SceneGraphChoice::Renderer;

TEST(SceneGraphChoice, SoftwareWhereOpenGLCouldOnlyRasteriseInSoftwareAndTheEnvironmentDecidesFirst)
{
    struct Case
    {
        const char *name;
        std::vector<std::pair<const char *, const char *>> environment;
        bool hasRenderNode;
        std::optional<bool> displayRendersDirect;
        Renderer expected;
    };
    const Case cases[] = {
        {"a GPU and a display that renders direct", {}, true, true, Renderer::gpu},
        {"a GPU, not on X11", {}, true, std::nullopt, Renderer::gpu},
        {"no GPU device", {}, false, true, Renderer::software},
        {"no GPU device, not on X11", {}, false, std::nullopt, Renderer::software},
        {"an X server without direct rendering (Xvfb, remote)", {}, true, false, Renderer::software},
        {"Mesa told to rasterise in software",
         {{"LIBGL_ALWAYS_SOFTWARE", "1"}},
         true,
         true,
         Renderer::software},
        {"LIBGL_ALWAYS_SOFTWARE off", {{"LIBGL_ALWAYS_SOFTWARE", "0"}}, true, true, Renderer::gpu},
        {"LIBGL_ALWAYS_SOFTWARE false", {{"LIBGL_ALWAYS_SOFTWARE", "false"}}, true, true, Renderer::gpu},
        {"QT_QUICK_BACKEND asks for the GPU path",
         {{"QT_QUICK_BACKEND", "rhi"}},
         false,
         false,
         Renderer::askedFor},
        {"QT_QUICK_BACKEND asks for software",
         {{"QT_QUICK_BACKEND", "software"}},
         true,
         true,
         Renderer::askedFor},
        {"an empty QT_QUICK_BACKEND asks nothing",
         {{"QT_QUICK_BACKEND", ""}},
         false,
         true,
         Renderer::software},
    };
    for (const Case &c : cases) {
        // Each case builds its own empty environment, so the test process's own variables never
        // affect the result.
        QProcessEnvironment environment;
        for (const auto &[name, value] : c.environment) {
            environment.insert(QString::fromLatin1(name), QString::fromLatin1(value));
        }
        EXPECT_EQ(SceneGraphChoice::choose({environment, c.hasRenderNode, c.displayRendersDirect}),
                  c.expected)
            << c.name;
    }
}
