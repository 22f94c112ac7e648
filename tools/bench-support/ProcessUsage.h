#pragma once

#include <QString>

#include <sys/types.h>

#include <map>
#include <optional>
#include <vector>

// What each thread of a process has used so far, read from /proc: its time on a CPU from the scheduler's
// own count (schedstat, in nanoseconds, rather than clock ticks, which miss short runs) and its voluntary
// context switches. A voluntary switch is a thread going to sleep, so their count is its wake-ups.
struct ThreadUsage
{
    QString name;
    double cpuSeconds = 0;
    long long wakeUps = 0;
};

struct ProcessUsage
{
    // By thread id; threads come and go (a pool's idle workers end).
    std::map<long long, ThreadUsage> threads;

    // None once the process has gone.
    static std::optional<ProcessUsage> of(pid_t pid);
};

// One measured window of time, for the whole process and per thread name (threads of one name, such as
// a pool's workers, are summed).
struct IdleFigures
{
    struct Thread
    {
        QString name;
        double cpuSecondsPerMinute = 0;
        double wakeUpsPerSecond = 0;
    };

    double cpuSecondsPerMinute = 0;
    double wakeUpsPerSecond = 0;
    double framesPerSecond = 0;
    std::vector<Thread> threads;

    static IdleFigures between(const ProcessUsage &before, const ProcessUsage &after, double seconds,
                               long long frames);
};

// Resident and proportional set size (shared pages divided among their users), in MiB.
struct ProcessMemory
{
    double residentMiB = 0;
    double proportionalMiB = 0;

    static std::optional<ProcessMemory> of(pid_t pid);
};
