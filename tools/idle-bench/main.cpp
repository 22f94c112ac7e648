// What the client costs while it idles connected: the client in demo mode, signed in and connected,
// measured over a window of N seconds with the dashboard shown and again with the window hidden, beside a
// bare Qt Quick window that updates one text once a second (measured the same two ways). Prints CPU time
// per minute, wake-ups per second and the client's ratios to the bare window.
//
// Usage: idle-bench [--seconds N] [--warmup S]
// Needs an X11 display (xvfb-run works). Both windows run in child processes of this program: the client
// is the application's own start-up in demo mode, signed in and connected by this program through the
// starters its screens call.

#include "ConnectedClient.h"
#include "LoopbackGuard.h"
#include "ProcessUsage.h"
#include "TopLevelWindows.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QThread>

#include <cstdio>
#include <optional>

namespace {

struct Options
{
    int seconds = 60;
    int warmup = 15;
};

struct Measurement
{
    IdleFigures shown;
    IdleFigures hidden;
};

Options parse(const QStringList &arguments)
{
    Options options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        const QString value = arguments.value(i + 1);
        if (argument == QLatin1String("--seconds")) {
            options.seconds = qMax(1, value.toInt());
            ++i;
        } else if (argument == QLatin1String("--warmup")) {
            options.warmup = qMax(0, value.toInt());
            ++i;
        }
    }
    return options;
}

void pause(int seconds)
{
    QThread::sleep(static_cast<unsigned long>(seconds));
}

std::optional<IdleFigures> measure(pid_t pid, int seconds)
{
    const std::optional<ProcessUsage> before = ProcessUsage::of(pid);
    QElapsedTimer timer;
    timer.start();
    pause(seconds);
    const std::optional<ProcessUsage> after = ProcessUsage::of(pid);
    if (!before || !after) {
        return std::nullopt;
    }
    return IdleFigures::between(*before, *after, double(timer.nsecsElapsed()) / 1e9);
}

bool waitForWindow(pid_t pid)
{
    for (int i = 0; i < 200; ++i) {
        if (TopLevelWindows::mappedCount(pid) > 0) {
            return true;
        }
        QThread::msleep(100);
    }
    return false;
}

// Whether the process printed the line within two minutes (a sign-in and a connect on a slow machine).
bool waitForLine(QProcess &process, const QByteArray &line)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 120'000) {
        while (process.canReadLine()) {
            if (process.readLine().trimmed() == line) {
                return true;
            }
        }
        if (process.state() != QProcess::Running) {
            return false;
        }
        process.waitForReadyRead(1000);
    }
    return false;
}

// Starts this program in the given mode, waits for its window, for the line it prints when ready (if
// any) and for the warm-up, then measures it shown and hidden.
std::optional<Measurement> run(const QString &label, const QString &mode, const QByteArray &readyLine,
                               int warmup, int seconds)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(), {mode});
    if (!process.waitForStarted()) {
        std::fprintf(stderr, "%s: could not start\n", qPrintable(label));
        return std::nullopt;
    }
    const pid_t pid = pid_t(process.processId());
    std::optional<Measurement> result;
    if (!waitForWindow(pid)) {
        std::fprintf(stderr, "%s: no window appeared\n", qPrintable(label));
    } else if (!readyLine.isEmpty() && !waitForLine(process, readyLine)) {
        std::fprintf(stderr, "%s: never printed \"%s\"\n", qPrintable(label), readyLine.constData());
    } else {
        std::printf("%s: warming up for %d s, then %d s shown and %d s hidden\n", qPrintable(label), warmup,
                    seconds, seconds);
        std::fflush(stdout);
        pause(warmup);
        const std::optional<IdleFigures> shown = measure(pid, seconds);
        const int hidden = TopLevelWindows::hideAll(pid);
        pause(1);
        const std::optional<IdleFigures> whileHidden = measure(pid, seconds);
        if (shown && whileHidden && hidden > 0) {
            result = Measurement{*shown, *whileHidden};
        } else {
            std::fprintf(stderr, "%s: ended or could not be hidden during the measurement\n",
                         qPrintable(label));
        }
    }
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(2000);
    }
    return result;
}

void printRow(const char *what, const IdleFigures &figures)
{
    std::printf("  %-28s %10.3f s CPU/min %10.2f wake-ups/s\n", what, figures.cpuSecondsPerMinute,
                figures.wakeUpsPerSecond);
}

double ratio(double value, double base)
{
    return base > 0 ? value / base : 0;
}

void printRatios(const char *what, const IdleFigures &client, const IdleFigures &base)
{
    std::printf("  %-28s %10.2fx CPU       %10.2fx wake-ups\n", what,
                ratio(client.cpuSecondsPerMinute, base.cpuSecondsPerMinute),
                ratio(client.wakeUpsPerSecond, base.wakeUpsPerSecond));
}

int baselineWindow(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine(QUrl(QStringLiteral("qrc:/idle-bench/BaselineWindow.qml")));
    return engine.rootObjects().isEmpty() ? 1 : app.exec();
}

const QString baselineMode = QStringLiteral("--baseline-window");
const QString clientMode = QStringLiteral("--connected-client");

} // namespace

int main(int argc, char **argv)
{
    // Neither the client nor the bench may leave this machine; the client's mode fails if it tried.
    LoopbackGuard::arm();
    if (argc > 1 && QString::fromLocal8Bit(argv[1]) == baselineMode) {
        return baselineWindow(argc, argv);
    }
    if (argc > 1 && QString::fromLocal8Bit(argv[1]) == clientMode) {
        return runConnectedClient(argc, argv);
    }
    QCoreApplication app(argc, argv);
    const Options options = parse(app.arguments().mid(1));

    const std::optional<Measurement> base =
        run(QStringLiteral("bare window"), baselineMode, {}, 3, options.seconds);
    if (!base) {
        return 1;
    }
    const std::optional<Measurement> client =
        run(QStringLiteral("client, connected"), clientMode, connectedLine, options.warmup, options.seconds);
    if (!client) {
        return 1;
    }

    std::printf("\nidle over %d s windows\n", options.seconds);
    printRow("bare window, shown", base->shown);
    printRow("bare window, hidden", base->hidden);
    printRow("client connected, shown", client->shown);
    printRow("client connected, hidden", client->hidden);
    std::printf("client / bare window\n");
    printRatios("shown", client->shown, base->shown);
    printRatios("hidden", client->hidden, base->hidden);
    return 0;
}
