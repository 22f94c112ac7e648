#pragma once

#include <sys/types.h>

#include <optional>

// What a process has used so far, read from /proc: CPU time of all its threads and their context
// switches. A voluntary switch is a thread going to sleep, so their count is the number of wake-ups.
struct ProcessUsage
{
    double cpuSeconds = 0;
    long long wakeUps = 0;

    // None once the process has gone.
    static std::optional<ProcessUsage> of(pid_t pid);
};

// One measured window of time.
struct IdleFigures
{
    double cpuSecondsPerMinute = 0;
    double wakeUpsPerSecond = 0;

    static IdleFigures between(const ProcessUsage &before, const ProcessUsage &after, double seconds);
};
