#pragma once

#include <functional>

// Runs fn on the main thread on a later turn of its event loop, never inside the caller.
// Safe to call from any thread. fn must not throw; exceptions are caught and logged.
void postToMain(std::function<void()> fn);

// Runs every exception-free callback of the process through one guard, so that no exception ever
// leaves a slot, a timer callback or a detached task.
void runGuarded(const char *where, const std::function<void()> &fn) noexcept;
