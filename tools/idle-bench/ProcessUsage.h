#pragma once

#include <sys/types.h>

#include <map>
#include <optional>

// What a process has used so far, read from /proc: CPU time of all its threads and each live thread's
// context switches. A voluntary switch is a thread going to sleep, so their count is the number of
// wake-ups. Threads come and go (a pool's idle workers end), so switches are kept per thread.
struct ProcessUsage
{
    double cpuSeconds = 0;
    std::map<long long, long long> wakeUpsByThread;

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
