// Start-up of the client against a bare Qt Quick window of the same size, one that shows one text updated
// each second and one that is empty: all started the same way, one after the other, N times each, every
// program with its own choice of renderer. Prints the medians of the time from start to the first drawn
// frame and of the resident and proportional memory at that moment, the renderer each used, and the
// client's figures over each bare window's.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" startup-bench [runs] [--client PATH]...
//
// runs defaults to 10; the client defaults to this build's quorvane-client, run with --demo; each
// --client adds a client in place of it (another build's, to compare two).

#include "FrameLog.h"
#include "ProcessUsage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

constexpr int firstFrameTimeoutMs = 60000;
constexpr int exitTimeoutMs = 5000;

struct Sample
{
    double firstFrameMs = 0;
    ProcessMemory memory;
};

struct Program
{
    QString label;
    QString path;
    QStringList arguments;
    std::vector<Sample> samples{};
    FrameLog::Renderer renderer{};
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Starts the program, waits for its first frame, reads its memory and ends it.
std::optional<Sample> measure(Program &program)
{
    QProcess process;
    process.setProcessEnvironment(FrameLog::environment());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setReadChannel(QProcess::StandardError);

    QElapsedTimer elapsed;
    elapsed.start();
    process.start(program.path, program.arguments);
    FrameLog::DrawnFrames drawn;
    std::optional<Sample> sample;
    while (!sample && elapsed.elapsed() < firstFrameTimeoutMs &&
           process.waitForReadyRead(static_cast<int>(firstFrameTimeoutMs - elapsed.elapsed()))) {
        while (!sample && process.canReadLine()) {
            const QByteArray line = process.readLine();
            program.renderer.read(line);
            if (drawn.read(line)) {
                const double ms = static_cast<double>(elapsed.nsecsElapsed()) / 1e6;
                if (const auto memory = ProcessMemory::of(pid_t(process.processId()))) {
                    sample = Sample{ms, *memory};
                }
            }
        }
    }
    process.terminate();
    if (!process.waitForFinished(exitTimeoutMs)) {
        process.kill();
        process.waitForFinished(exitTimeoutMs);
    }
    return sample;
}

Sample medians(const Program &program)
{
    std::vector<double> times;
    std::vector<double> resident;
    std::vector<double> proportional;
    for (const Sample &sample : program.samples) {
        times.push_back(sample.firstFrameMs);
        resident.push_back(sample.memory.residentMiB);
        proportional.push_back(sample.memory.proportionalMiB);
    }
    return Sample{median(times), {median(resident), median(proportional)}};
}

void printRatios(const QString &label, const Sample &ours, const Sample &base)
{
    std::printf("%-34s %15.2fx %10.2fx %10.2fx\n", qPrintable(label), ours.firstFrameMs / base.firstFrameMs,
                ours.memory.residentMiB / base.memory.residentMiB,
                ours.memory.proportionalMiB / base.memory.proportionalMiB);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int runs = 10;
    const QString bareWindow = QStringLiteral(QV_BARE_WINDOW_PATH);
    std::vector<Program> programs{
        {QStringLiteral("bare window, one text"), bareWindow, {QStringLiteral("--text")}},
        {QStringLiteral("bare window, empty"), bareWindow, {}},
    };
    QStringList clients;
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--client") && i + 1 < arguments.size()) {
            clients.append(arguments[++i]);
        } else if (arguments[i].toInt() > 0) {
            runs = arguments[i].toInt();
        } else {
            std::fprintf(stderr, "usage: startup-bench [runs] [--client PATH]...\n");
            return 2;
        }
    }
    if (clients.isEmpty()) {
        clients.append(QStringLiteral(QV_CLIENT_PATH));
    }
    for (qsizetype i = 0; i < clients.size(); ++i) {
        const QString label = clients.size() == 1 ? QStringLiteral("client --demo")
                                                  : QStringLiteral("client %1 --demo").arg(i + 1);
        programs.push_back({label, clients[i], {QStringLiteral("--demo")}});
    }

    // Interleaved, so that a slow spell of the machine weighs on all alike.
    for (int run = 0; run < runs; ++run) {
        for (Program &program : programs) {
            const auto sample = measure(program);
            if (!sample) {
                std::fprintf(stderr, "no first frame from %s within %d s\n", qPrintable(program.path),
                             firstFrameTimeoutMs / 1000);
                return 1;
            }
            program.samples.push_back(*sample);
        }
    }

    std::printf("%d runs each, interleaved; medians\n", runs);
    std::printf("%-34s %16s %11s %11s  %s\n", "", "first frame (ms)", "RSS (MiB)", "PSS (MiB)", "renderer");
    for (const Program &program : programs) {
        const Sample figures = medians(program);
        std::printf("%-34s %16.1f %11.1f %11.1f  %s\n", qPrintable(program.label), figures.firstFrameMs,
                    figures.memory.residentMiB, figures.memory.proportionalMiB,
                    qPrintable(program.renderer.text()));
    }
    for (std::size_t i = 2; i < programs.size(); ++i) {
        if (programs.size() > 3) {
            std::printf("%s: %s\n", qPrintable(programs[i].label), qPrintable(programs[i].path));
        }
        const Sample ours = medians(programs[i]);
        printRatios(programs[i].label + QStringLiteral(" / one text"), ours, medians(programs[0]));
        printRatios(programs[i].label + QStringLiteral(" / empty"), ours, medians(programs[1]));
    }
    return 0;
}
