#include "ProcessUsage.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <unistd.h>

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// utime and stime, fields 14 and 15 of /proc/<pid>/stat, counted after the command's closing bracket
// (the command may hold spaces).
std::optional<double> cpuSecondsOf(pid_t pid)
{
    const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype end = stat.lastIndexOf(')');
    if (end < 0) {
        return std::nullopt;
    }
    const QList<QByteArray> fields = stat.mid(end + 2).split(' ');
    // fields[0] is field 3 (state).
    if (fields.size() < 13) {
        return std::nullopt;
    }
    const double ticks = double(fields[11].toLongLong() + fields[12].toLongLong());
    return ticks / double(sysconf(_SC_CLK_TCK));
}

std::map<long long, long long> voluntarySwitches(pid_t pid)
{
    std::map<long long, long long> byThread;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QByteArray status = readFile(tasks.filePath(task) + QStringLiteral("/status"));
        for (const QByteArray &line : status.split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:")) {
                byThread[task.toLongLong()] = line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
            }
        }
    }
    return byThread;
}

} // namespace

std::optional<ProcessUsage> ProcessUsage::of(pid_t pid)
{
    const std::optional<double> cpu = cpuSecondsOf(pid);
    if (!cpu) {
        return std::nullopt;
    }
    return ProcessUsage{*cpu, voluntarySwitches(pid)};
}

IdleFigures IdleFigures::between(const ProcessUsage &before, const ProcessUsage &after, double seconds)
{
    // Per thread alive at the end; a thread that started in between counts from zero. Switches of
    // threads that ended in between are lost, so the figure is a lower bound.
    long long wakeUps = 0;
    for (const auto &[thread, switches] : after.wakeUpsByThread) {
        const auto earlier = before.wakeUpsByThread.find(thread);
        wakeUps += switches - (earlier == before.wakeUpsByThread.end() ? 0 : earlier->second);
    }
    return {
        .cpuSecondsPerMinute = (after.cpuSeconds - before.cpuSeconds) * 60.0 / seconds,
        .wakeUpsPerSecond = double(wakeUps) / seconds,
    };
}
