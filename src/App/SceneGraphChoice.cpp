/*
 * Chooses the Qt Quick renderer from cheaply gathered facts: the environment, a render node under
 * /dev/dri and, on X11, whether the server offers DRI2 or DRI3. choose only reads the facts it is
 * given. apply gathers them for this machine and switches the graphics API only when software
 * wins.
 */
#include "App/SceneGraphChoice.h"

#include <QDir>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

namespace SceneGraphChoice {

namespace {

bool hasRenderNode()
{
    return !QDir(QStringLiteral("/dev/dri"))
                .entryList({QStringLiteral("renderD*")}, QDir::System | QDir::Files)
                .isEmpty();
}

bool hasExtension(xcb_connection_t *connection, const char *name)
{
    const xcb_query_extension_cookie_t cookie =
        xcb_query_extension(connection, uint16_t(qstrlen(name)), name);
    // A null reply counts as absent. The reply comes from malloc, so free releases it, and freeing
    // null does nothing.
    xcb_query_extension_reply_t *reply = xcb_query_extension_reply(connection, cookie, nullptr);
    const bool present = reply && reply->present;
    free(reply);
    return present;
}

// One round trip to the X server; Xvfb and most remote displays offer neither extension, and Mesa then
// rasterises in software whatever the machine has.
std::optional<bool> displayRendersDirect()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // With no X11 connection, as under Wayland or before an application exists, the fact is
    // unknown rather than false.
    if (!x11 || !x11->connection()) {
        return std::nullopt;
    }
    return hasExtension(x11->connection(), "DRI3") || hasExtension(x11->connection(), "DRI2");
}

} // namespace

Renderer choose(const Facts &facts)
{
    if (!facts.environment.value(QStringLiteral("QT_QUICK_BACKEND")).isEmpty()) {
        return Renderer::askedFor;
    }
    const QString forced = facts.environment.value(QStringLiteral("LIBGL_ALWAYS_SOFTWARE"));
    // LIBGL_ALWAYS_SOFTWARE=1 or =yes forces software rendering, while empty, "0" or "false" in
    // any letter case do not.
    const bool softwareForced = !forced.isEmpty() && forced != QLatin1String("0") &&
                                forced.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
    // An unknown display (nullopt) does not force software; only a display known to lack both
    // extensions does.
    if (softwareForced || !facts.hasRenderNode || facts.displayRendersDirect == false) {
        return Renderer::software;
    }
    return Renderer::gpu;
}

Renderer apply()
{
    const Renderer renderer = choose({
        .environment = QProcessEnvironment::systemEnvironment(),
        .hasRenderNode = hasRenderNode(),
        .displayRendersDirect = displayRendersDirect(),
    });
    if (renderer == Renderer::software) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
    return renderer;
}

} // namespace SceneGraphChoice
