// Start-up of the client against a bare Qt Quick window of the same size: both started the same way, one
// after the other, N times each; prints the medians of the time from start to the first frame on screen
// and of the resident memory at that moment, and the client's figures over the window's.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" startup-bench [runs] [--client PATH] [--baseline PATH]
//                                                          [--size WIDTHxHEIGHT]
//
// runs defaults to 10; the client defaults to the build tree's quorvane-client (run with --demo), the
// baseline to the bare-quick-window beside this program, opened at --size (default 420x560, the size
// the client's window opens at). Both run under Qt Quick's basic render loop,
// which logs each frame from one thread, so the first frame is the first line the scene graph logs.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

constexpr int firstFrameTimeoutMs = 60000;
constexpr int exitTimeoutMs = 5000;
const QByteArray frameLogLine = QByteArrayLiteral("frame rendered");

struct Sample
{
    double firstFrameMs;
    double residentMiB;
};

struct Program
{
    QString label;
    QString path;
    QStringList arguments;
    std::vector<Sample> samples{};
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::optional<double> residentMiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            return fields.size() >= 2 ? std::optional(fields[1].toDouble() / 1024) : std::nullopt;
        }
    }
    return std::nullopt;
}

QProcessEnvironment benchEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QSG_RENDER_LOOP"), QStringLiteral("basic"));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                       QStringLiteral("qt.scenegraph.time.renderloop.debug=true"));
    environment.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
    return environment;
}

// Starts the program, waits for its first frame, reads its memory and ends it.
std::optional<Sample> measure(const Program &program)
{
    QProcess process;
    process.setProcessEnvironment(benchEnvironment());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setReadChannel(QProcess::StandardError);

    QElapsedTimer elapsed;
    elapsed.start();
    process.start(program.path, program.arguments);
    std::optional<Sample> sample;
    while (!sample && elapsed.elapsed() < firstFrameTimeoutMs &&
           process.waitForReadyRead(static_cast<int>(firstFrameTimeoutMs - elapsed.elapsed()))) {
        while (process.canReadLine()) {
            if (process.readLine().contains(frameLogLine)) {
                const double ms = static_cast<double>(elapsed.nsecsElapsed()) / 1e6;
                if (const auto memory = residentMiB(process.processId())) {
                    sample = Sample{ms, *memory};
                }
                break;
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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString here = QCoreApplication::applicationDirPath();
    int runs = 10;
    Program baseline{QStringLiteral("bare window"),
                     here + QStringLiteral("/bare-quick-window"),
                     {QStringLiteral("420"), QStringLiteral("560")}};
    Program client{QStringLiteral("client --demo"),
                   QDir::cleanPath(here + QStringLiteral("/../../src/App/quorvane-client")),
                   {QStringLiteral("--demo")}};

    const QStringList arguments = QCoreApplication::arguments().mid(1);
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == QLatin1String("--client") && i + 1 < arguments.size()) {
            client.path = arguments[++i];
        } else if (argument == QLatin1String("--baseline") && i + 1 < arguments.size()) {
            baseline.path = arguments[++i];
        } else if (argument == QLatin1String("--size") && i + 1 < arguments.size()) {
            baseline.arguments = arguments[++i].split(QLatin1Char('x'));
        } else if (argument.toInt() > 0) {
            runs = argument.toInt();
        } else {
            std::fprintf(
                stderr,
                "usage: startup-bench [runs] [--client PATH] [--baseline PATH] [--size WIDTHxHEIGHT]\n");
            return 2;
        }
    }

    // One after the other, so that a slow spell of the machine weighs on both alike.
    for (int run = 0; run < runs; ++run) {
        for (Program *program : {&baseline, &client}) {
            const auto sample = measure(*program);
            if (!sample) {
                std::fprintf(stderr, "no first frame from %s within %d s\n", qPrintable(program->path),
                             firstFrameTimeoutMs / 1000);
                return 1;
            }
            program->samples.push_back(*sample);
        }
    }

    const auto medians = [](const Program &program) {
        std::vector<double> times;
        std::vector<double> memory;
        for (const Sample &sample : program.samples) {
            times.push_back(sample.firstFrameMs);
            memory.push_back(sample.residentMiB);
        }
        return Sample{median(times), median(memory)};
    };
    const Sample base = medians(baseline);
    const Sample ours = medians(client);
    std::printf("%d runs each; medians\n", runs);
    std::printf("%-16s %18s %22s\n", "", "first frame (ms)", "resident memory (MiB)");
    std::printf("%-16s %18.1f %22.1f\n", qPrintable(baseline.label), base.firstFrameMs, base.residentMiB);
    std::printf("%-16s %18.1f %22.1f\n", qPrintable(client.label), ours.firstFrameMs, ours.residentMiB);
    std::printf("%-16s %18.2f %22.2f\n", "client / bare", ours.firstFrameMs / base.firstFrameMs,
                ours.residentMiB / base.residentMiB);
    return 0;
}
