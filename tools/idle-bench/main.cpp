// What the client costs while it idles connected: the client in demo mode, signed in and connected,
// measured over a window of N seconds with the dashboard shown and again with the window hidden, beside
// a bare Qt Quick window of the same size that updates one text once a second and an empty one (measured
// the same two ways), every program with its own choice of renderer. Prints CPU time per minute (from
// the scheduler's per-thread count), wake-ups per second (per thread too) and frames per second, the
// renderer each used, and the client's ratios to the bare windows.
//
// Usage: idle-bench [--seconds N] [--warmup S] [--client PROGRAM]...
// Needs an X11 display (xvfb-run works). Every program runs in a child process: the client is the
// application's own start-up in demo mode, signed in and connected through the starters its screens
// call, run by this program (or by each PROGRAM given, another build's idle-bench, to compare two).

#include "ConnectedClient.h"
#include "FrameLog.h"
#include "LoopbackGuard.h"
#include "ProcessUsage.h"
#include "TopLevelWindows.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <cstdio>
#include <optional>

namespace {

struct Options
{
    int seconds = 60;
    int warmup = 15;
    QStringList clients;
};

struct Subject
{
    QString label;
    QString path;
    QStringList arguments;
    // What the program prints on its standard output once it is ready to be measured, if anything.
    QByteArray readyLine;
    int warmup = 3;
};

struct Measurement
{
    IdleFigures shown;
    IdleFigures hidden;
    QString renderer;
};

std::optional<Options> parse(const QStringList &arguments)
{
    Options options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (i + 1 >= arguments.size()) {
            return std::nullopt;
        }
        const QString value = arguments[++i];
        if (argument == QLatin1String("--seconds")) {
            options.seconds = qMax(1, value.toInt());
        } else if (argument == QLatin1String("--warmup")) {
            options.warmup = qMax(0, value.toInt());
        } else if (argument == QLatin1String("--client")) {
            options.clients.append(value);
        } else {
            return std::nullopt;
        }
    }
    return options;
}

// A running subject whose frame log is read as it comes, so that the pipe never fills.
class Watched
{
public:
    explicit Watched(const Subject &subject)
    {
        m_process.setProcessEnvironment(FrameLog::environment());
        m_process.start(subject.path, subject.arguments);
    }
    ~Watched()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }
    Watched(const Watched &) = delete;
    Watched &operator=(const Watched &) = delete;

    bool started() { return m_process.waitForStarted(); }
    pid_t pid() const { return pid_t(m_process.processId()); }
    long long frames() const { return m_frames; }
    QString renderer() const { return m_renderer.text(); }

    // Reads what came until the time is up (or the line given came on the standard output); whether it
    // did.
    bool pump(int milliseconds, const QByteArray &stopAtLine = {})
    {
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            m_process.setReadChannel(QProcess::StandardError);
            while (m_process.canReadLine()) {
                const QByteArray line = m_process.readLine();
                m_renderer.read(line);
                m_frames += m_drawn.read(line) ? 1 : 0;
            }
            m_process.setReadChannel(QProcess::StandardOutput);
            while (!stopAtLine.isEmpty() && m_process.canReadLine()) {
                if (m_process.readLine().trimmed() == stopAtLine) {
                    return true;
                }
            }
            const qint64 left = milliseconds - timer.elapsed();
            if (left <= 0 || m_process.state() != QProcess::Running) {
                return stopAtLine.isEmpty();
            }
            // Either channel wakes this; reading both is done above.
            m_process.setReadChannel(QProcess::StandardError);
            m_process.waitForReadyRead(int(std::min<qint64>(left, 200)));
        }
    }

private:
    QProcess m_process;
    long long m_frames = 0;
    FrameLog::DrawnFrames m_drawn;
    FrameLog::Renderer m_renderer;
};

std::optional<IdleFigures> measure(Watched &watched, int seconds)
{
    watched.pump(0);
    const std::optional<ProcessUsage> before = ProcessUsage::of(watched.pid());
    const long long framesBefore = watched.frames();
    QElapsedTimer timer;
    timer.start();
    watched.pump(seconds * 1000);
    const std::optional<ProcessUsage> after = ProcessUsage::of(watched.pid());
    if (!before || !after) {
        return std::nullopt;
    }
    return IdleFigures::between(*before, *after, double(timer.nsecsElapsed()) / 1e9,
                                watched.frames() - framesBefore);
}

bool waitForWindow(Watched &watched)
{
    for (int i = 0; i < 200; ++i) {
        if (TopLevelWindows::mappedCount(watched.pid()) > 0) {
            return true;
        }
        watched.pump(100);
    }
    return false;
}

// Starts the subject, waits for its window, for its ready line (a sign-in and a connect on a slow
// machine may take two minutes) and for the warm-up, then measures it shown and hidden.
std::optional<Measurement> run(const Subject &subject, int seconds)
{
    Watched watched(subject);
    const QByteArray labelText = subject.label.toLocal8Bit();
    const char *label = labelText.constData();
    if (!watched.started()) {
        std::fprintf(stderr, "%s: could not start\n", label);
        return std::nullopt;
    }
    if (!waitForWindow(watched)) {
        std::fprintf(stderr, "%s: no window appeared\n", label);
        return std::nullopt;
    }
    if (!subject.readyLine.isEmpty() && !watched.pump(120'000, subject.readyLine)) {
        std::fprintf(stderr, "%s: never printed \"%s\"\n", label, subject.readyLine.constData());
        return std::nullopt;
    }
    std::printf("%s: warming up for %d s, then %d s shown and %d s hidden\n", label, subject.warmup, seconds,
                seconds);
    std::fflush(stdout);
    watched.pump(subject.warmup * 1000);
    const std::optional<IdleFigures> shown = measure(watched, seconds);
    const int hidden = TopLevelWindows::hideAll(watched.pid());
    watched.pump(1000);
    const std::optional<IdleFigures> whileHidden = measure(watched, seconds);
    if (!shown || !whileHidden || hidden == 0) {
        std::fprintf(stderr, "%s: ended or could not be hidden during the measurement\n", label);
        return std::nullopt;
    }
    return Measurement{*shown, *whileHidden, watched.renderer()};
}

void printRow(const QString &what, const IdleFigures &figures)
{
    std::printf("  %-40s %8.3f s CPU/min %8.2f wake-ups/s %6.2f frames/s\n", qPrintable(what),
                figures.cpuSecondsPerMinute, figures.wakeUpsPerSecond, figures.framesPerSecond);
    for (const IdleFigures::Thread &thread : figures.threads) {
        if (thread.wakeUpsPerSecond >= 0.05 || thread.cpuSecondsPerMinute >= 0.001) {
            std::printf("      %-36s %8.3f s CPU/min %8.2f wake-ups/s\n", qPrintable(thread.name),
                        thread.cpuSecondsPerMinute, thread.wakeUpsPerSecond);
        }
    }
}

// "n/a" where the bare window used nothing to divide by.
QByteArray ratio(double value, double base)
{
    return base > 0 ? QByteArray::number(value / base, 'f', 2) + 'x' : QByteArrayLiteral("n/a");
}

void printRatios(const QString &what, const IdleFigures &client, const IdleFigures &base)
{
    std::printf("  %-40s %9s CPU       %9s wake-ups   %6.2f vs %.2f frames/s\n", qPrintable(what),
                ratio(client.cpuSecondsPerMinute, base.cpuSecondsPerMinute).constData(),
                ratio(client.wakeUpsPerSecond, base.wakeUpsPerSecond).constData(), client.framesPerSecond,
                base.framesPerSecond);
}

const QString clientMode = QStringLiteral("--connected-client");

} // namespace

int main(int argc, char **argv)
{
    // Neither the client nor the bench may leave this machine; the client's mode fails if it tried.
    LoopbackGuard::arm();
    if (argc > 1 && QString::fromLocal8Bit(argv[1]) == clientMode) {
        return runConnectedClient(argc, argv);
    }
    QCoreApplication app(argc, argv);
    const std::optional<Options> options = parse(app.arguments().mid(1));
    if (!options) {
        std::fprintf(stderr, "usage: idle-bench [--seconds N] [--warmup S] [--client PROGRAM]...\n");
        return 2;
    }
    const QString bareWindow = QStringLiteral(QV_BARE_WINDOW_PATH);
    std::vector<Subject> subjects{
        {QStringLiteral("bare window, one text"), bareWindow, {QStringLiteral("--text")}, {}, 3},
        {QStringLiteral("bare window, empty"), bareWindow, {}, {}, 3},
    };
    QStringList clients = options->clients;
    if (clients.isEmpty()) {
        clients.append(QCoreApplication::applicationFilePath());
    }
    for (qsizetype i = 0; i < clients.size(); ++i) {
        const QString label = clients.size() == 1 ? QStringLiteral("client connected")
                                                  : QStringLiteral("client %1 connected").arg(i + 1);
        subjects.push_back({label, clients[i], {clientMode}, connectedLine, options->warmup});
    }

    std::vector<Measurement> measurements;
    for (const Subject &subject : subjects) {
        const std::optional<Measurement> measurement = run(subject, options->seconds);
        if (!measurement) {
            return 1;
        }
        measurements.push_back(*measurement);
    }

    std::printf("\nidle over %d s windows\n", options->seconds);
    for (std::size_t i = 0; i < subjects.size(); ++i) {
        std::printf("%s (%s)%s%s\n", qPrintable(subjects[i].label), qPrintable(measurements[i].renderer),
                    i >= 2 && clients.size() > 1 ? ": " : "",
                    i >= 2 && clients.size() > 1 ? qPrintable(subjects[i].path) : "");
        printRow(QStringLiteral("shown"), measurements[i].shown);
        printRow(QStringLiteral("hidden"), measurements[i].hidden);
    }
    for (std::size_t i = 2; i < subjects.size(); ++i) {
        std::printf("%s over the bare windows\n", qPrintable(subjects[i].label));
        for (std::size_t base = 0; base < 2; ++base) {
            printRatios(QStringLiteral("shown / ") + subjects[base].label, measurements[i].shown,
                        measurements[base].shown);
            printRatios(QStringLiteral("hidden / ") + subjects[base].label, measurements[i].hidden,
                        measurements[base].hidden);
        }
    }
    return 0;
}
