#pragma once

#include <QProcessEnvironment>

#include <optional>

// Which Qt Quick renderer the window gets. Where OpenGL is only a software rasteriser (no GPU device, an
// X server without direct rendering, or Mesa told to rasterise in software), Qt Quick's own software
// renderer starts in half the time, takes far less memory and draws an idle frame for a fraction of the
// CPU; where there is a GPU, the default GPU path stays. QT_QUICK_BACKEND, when set, decides instead
// ("software", or "rhi" for the GPU path).
namespace SceneGraphChoice {

enum class Renderer { gpu, software, askedFor };

// What the machine has, gathered without loading a graphics driver.
struct Facts
{
    // QT_QUICK_BACKEND or LIBGL_ALWAYS_SOFTWARE.
    QProcessEnvironment environment;
    // A GPU device (/dev/dri/renderD*) exists.
    bool hasRenderNode = false;
    // The display server offers direct rendering (DRI2 or DRI3); none when that is unknown (not X11).
    std::optional<bool> displayRendersDirect;
};

Renderer choose(const Facts &facts);

// Gathers the facts of this machine and sets the renderer before the first window is made. Needs a
// QGuiApplication.
Renderer apply();

} // namespace SceneGraphChoice
