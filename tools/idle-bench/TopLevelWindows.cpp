/*
 * Finds another process's viewable top-level windows on the X server, then counts or unmaps them.
 * Each public call opens its own display connection and checks the _NET_WM_PID of windows up to
 * two levels below the root; the connection closes when its handle leaves scope.
 */
#include "TopLevelWindows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <functional>
#include <memory>

namespace TopLevelWindows {

namespace {

using DisplayHandle = std::unique_ptr<Display, int (*)(Display *)>;

DisplayHandle open()
{
    // Connects to the display named by DISPLAY; a null handle means none could be opened, and both
    // callers then return 0.
    return DisplayHandle(XOpenDisplay(nullptr), XCloseDisplay);
}

bool belongsTo(Display *display, Window window, pid_t pid)
{
    // With only_if_exists set, None means no client ever interned the name, so no window can carry
    // it.
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    if (pidAtom == None) {
        return false;
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char *data = nullptr;
    // Asks for one 32-bit item; Xlib returns format-32 data as longs, hence the unsigned long read
    // below.
    const int status = XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                                          &count, &remaining, &data);
    const bool matches = status == Success && data && count == 1 && format == 32 &&
                         pid_t(*reinterpret_cast<unsigned long *>(data)) == pid;
    if (data) {
        XFree(data);
    }
    return matches;
}

// Calls visit for each mapped window of pid among the root's children and, under a window manager that
// frames them, their children.
int forEachMapped(Display *display, Window under, pid_t pid, int depth,
                  const std::function<void(Window)> &visit)
{
    Window root = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    // Depth 2 covers the root's children and, under a framing window manager, the frames'
    // children; a matching window's own children are not searched.
    if (depth == 0 || !XQueryTree(display, under, &root, &parent, &children, &count)) {
        return 0;
    }
    int visited = 0;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable) {
            continue;
        }
        if (belongsTo(display, children[i], pid)) {
            visit(children[i]);
            ++visited;
        } else {
            visited += forEachMapped(display, children[i], pid, depth - 1, visit);
        }
    }
    if (children) {
        XFree(children);
    }
    return visited;
}

int forEachMapped(Display *display, pid_t pid, const std::function<void(Window)> &visit)
{
    return forEachMapped(display, DefaultRootWindow(display), pid, 2, visit);
}

} // namespace

int mappedCount(pid_t pid)
{
    const DisplayHandle display = open();
    return display ? forEachMapped(display.get(), pid, [](Window) {}) : 0;
}

int hideAll(pid_t pid)
{
    const DisplayHandle display = open();
    if (!display) {
        return 0;
    }
    const int hidden =
        forEachMapped(display.get(), pid, [&](Window window) { XUnmapWindow(display.get(), window); });
    // Waits until the server has handled the unmaps, so a count taken right after sees them
    // hidden.
    XSync(display.get(), False);
    return hidden;
}

} // namespace TopLevelWindows
