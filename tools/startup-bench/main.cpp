// Start-up of the client against a bare Qt Quick window of the same size, one that shows one text updated
// each second and one that is empty: all started the same way, one after the other, N times each, every
// program with its own choice of renderer. Where the client chose Qt Quick's software renderer and the
// bare windows did not, both bare windows run once more on the software renderer, so that the client is
// also set against windows that render as it does. Prints the medians of the time from start to the first
// drawn frame and of the resident and proportional memory at that moment, the renderer each used, and the
// client's figures over each bare window's on Qt's choice and over those on its own renderer.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" startup-bench [runs] [--client PATH]...
//
// runs defaults to 10; the client defaults to this build's quorvane-client, run with --demo; each
// --client adds a client in place of it (another build's, to compare two).

#include "FrameLog.h"
#include "LoopbackGuard.h"
#include "ProcessUsage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <cstddef>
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
    // QT_QUICK_BACKEND for this program; none leaves the choice to it.
    QString quickBackend{};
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
    QProcessEnvironment environment = FrameLog::environment();
    if (!program.quickBackend.isEmpty()) {
        environment.insert(QStringLiteral("QT_QUICK_BACKEND"), program.quickBackend);
    }
    process.setProcessEnvironment(environment);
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
    std::printf("%-46s %15.2fx %10.2fx %10.2fx\n", qPrintable(label), ours.firstFrameMs / base.firstFrameMs,
                ours.memory.residentMiB / base.memory.residentMiB,
                ours.memory.proportionalMiB / base.memory.proportionalMiB);
}

const QString bareLabel = QStringLiteral("bare window, ");

Program bareWindow(const QString &kind, const QStringList &arguments, const QString &quickBackend = {})
{
    return {bareLabel + kind, QStringLiteral(QV_BARE_WINDOW_PATH), arguments, quickBackend};
}

// Measures each program from the one given on, once; false when one drew no frame in time.
bool measureEach(std::vector<Program> &programs, std::size_t from)
{
    for (std::size_t i = from; i < programs.size(); ++i) {
        const auto sample = measure(programs[i]);
        if (!sample) {
            std::fprintf(stderr, "no first frame from %s within %d s\n", qPrintable(programs[i].path),
                         firstFrameTimeoutMs / 1000);
            return false;
        }
        programs[i].samples.push_back(*sample);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // The bench itself never leaves this machine; the programs it starts are their own.
    LoopbackGuard::arm();
    QCoreApplication app(argc, argv);
    int runs = 10;
    std::vector<Program> programs{
        bareWindow(QStringLiteral("one text"), {QStringLiteral("--text")}),
        bareWindow(QStringLiteral("empty"), {}),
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
    const std::size_t firstClient = programs.size();
    for (qsizetype i = 0; i < clients.size(); ++i) {
        const QString label = clients.size() == 1 ? QStringLiteral("client --demo")
                                                  : QStringLiteral("client %1 --demo").arg(i + 1);
        programs.push_back({label, clients[i], {QStringLiteral("--demo")}});
    }
    const std::size_t endOfClients = programs.size();

    // Interleaved, so that a slow spell of the machine weighs on all alike. The bare windows on the
    // software renderer join once the first run has shown that a client chose it and they did not.
    bool measured = measureEach(programs, 0);
    const bool clientOnSoftware =
        std::any_of(programs.begin() + std::ptrdiff_t(firstClient), programs.end(),
                    [](const Program &program) { return program.renderer.isSoftware(); });
    if (measured && clientOnSoftware && !programs[0].renderer.isSoftware()) {
        const QString software = QStringLiteral("software");
        programs.push_back(
            bareWindow(QStringLiteral("one text, software renderer"), {QStringLiteral("--text")}, software));
        programs.push_back(bareWindow(QStringLiteral("empty, software renderer"), {}, software));
        measured = measureEach(programs, endOfClients);
    }
    for (int run = 1; measured && run < runs; ++run) {
        measured = measureEach(programs, 0);
    }
    if (!measured) {
        return 1;
    }

    std::printf("%d runs each, interleaved; medians\n", runs);
    std::printf("%-46s %16s %11s %11s  %s\n", "", "first frame (ms)", "RSS (MiB)", "PSS (MiB)", "renderer");
    for (const Program &program : programs) {
        const Sample figures = medians(program);
        std::printf("%-46s %16.1f %11.1f %11.1f  %s\n", qPrintable(program.label), figures.firstFrameMs,
                    figures.memory.residentMiB, figures.memory.proportionalMiB,
                    qPrintable(program.renderer.text()));
    }
    for (std::size_t i = firstClient; i < endOfClients; ++i) {
        const Program &client = programs[i];
        if (clients.size() > 1) {
            std::printf("%s: %s\n", qPrintable(client.label), qPrintable(client.path));
        }
        const Sample ours = medians(client);
        for (std::size_t base = 0; base < programs.size(); ++base) {
            // Qt's default bare windows always; those on the software renderer only beside a client on it.
            if (base < firstClient || (base >= endOfClients && client.renderer.isSoftware())) {
                printRatios(client.label + QStringLiteral(" / ") +
                                programs[base].label.sliced(bareLabel.size()),
                            ours, medians(programs[base]));
            }
        }
    }
    return LoopbackGuard::everRefused() ? 1 : 0;
}
