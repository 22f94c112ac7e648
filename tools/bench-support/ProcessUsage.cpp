/*
 * Reads from /proc how much CPU time and how many voluntary context switches each thread of a
 * process has used so far. It also turns two such samples into rates grouped by thread name, and
 * reads the process's resident and proportional memory. A caller takes ProcessUsage::of before and
 * after a window. It then passes both samples, the window's length in seconds and the frames
 * counted in it to IdleFigures::between.
 */
#include "ProcessUsage.h"

#include <QDir>
#include <QFile>

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened yields empty bytes, which callers treat as "gone" or "field
    // missing".
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The number after "key:" in a /proc file of "key: value" lines.
std::optional<long long> field(const QByteArray &text, const QByteArray &key)
{
    for (const QByteArray &line : text.split('\n')) {
        if (line.startsWith(key + ':')) {
            // Takes the first word after the colon, so "Rss:   1234 kB" gives 1234; a word that is
            // not a number gives 0.
            return line.mid(key.size() + 1).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<ProcessUsage> ProcessUsage::of(pid_t pid)
{
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    if (!tasks.exists()) {
        return std::nullopt;
    }
    ProcessUsage usage;
    // Each task directory is named by its thread id.
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString folder = tasks.filePath(task);
        const QByteArray schedstat = readFile(folder + QStringLiteral("/schedstat"));
        const std::optional<long long> switches =
            field(readFile(folder + QStringLiteral("/status")), "voluntary_ctxt_switches");
        if (schedstat.isEmpty() || !switches) {
            continue; // ended while read
        }
        // The first field of schedstat is time on a CPU in nanoseconds, so 2500000000 becomes 2.5
        // s.
        usage.threads[task.toLongLong()] = {
            .name = QString::fromUtf8(readFile(folder + QStringLiteral("/comm")).trimmed()),
            .cpuSeconds = double(schedstat.split(' ').value(0).toLongLong()) / 1e9,
            .wakeUps = *switches,
        };
    }
    return usage;
}

IdleFigures IdleFigures::between(const ProcessUsage &before, const ProcessUsage &after, double seconds,
                                 long long frames)
{
    // Per thread alive at the end; a thread that started in between counts from zero. What threads that
    // ended in between used is lost, so the figures are lower bounds.
    IdleFigures figures;
    // Keyed by name, so threads sharing a name add into one entry and come out sorted by name.
    std::map<QString, Thread> byName;
    for (const auto &[id, thread] : after.threads) {
        const auto earlier = before.threads.find(id);
        const ThreadUsage start = earlier == before.threads.end() ? ThreadUsage{} : earlier->second;
        Thread &named = byName[thread.name];
        named.name = thread.name;
        // For example, 0.5 s more CPU over a 10 s window gives 0.5 * 60 / 10 = 3 CPU-seconds per
        // minute.
        named.cpuSecondsPerMinute += (thread.cpuSeconds - start.cpuSeconds) * 60.0 / seconds;
        named.wakeUpsPerSecond += double(thread.wakeUps - start.wakeUps) / seconds;
    }
    for (auto &[name, thread] : byName) {
        figures.cpuSecondsPerMinute += thread.cpuSecondsPerMinute;
        figures.wakeUpsPerSecond += thread.wakeUpsPerSecond;
        figures.threads.push_back(thread);
    }
    figures.framesPerSecond = double(frames) / seconds;
    return figures;
}

std::optional<ProcessMemory> ProcessMemory::of(pid_t pid)
{
    const QByteArray rollup = readFile(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    const std::optional<long long> resident = field(rollup, "Rss");
    const std::optional<long long> proportional = field(rollup, "Pss");
    if (!resident || !proportional) {
        return std::nullopt;
    }
    // smaps_rollup gives kB, so dividing by 1024 gives MiB: 204800 kB becomes 200 MiB.
    return ProcessMemory{double(*resident) / 1024, double(*proportional) / 1024};
}
