#pragma once

#include <sys/types.h>

// The X11 top-level windows of another process, found by the _NET_WM_PID that Qt sets on them.
namespace TopLevelWindows {

// How many of them are mapped (shown) now.
int mappedCount(pid_t pid);
// Unmaps (hides) each of them, as a window manager would on minimise; the count unmapped.
int hideAll(pid_t pid);

} // namespace TopLevelWindows
