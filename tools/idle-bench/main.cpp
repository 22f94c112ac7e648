// What the client costs while it idles: the client in demo mode, measured over a window of
// N seconds with its window shown and again with it hidden, beside a bare Qt Quick window
// that updates one text once a second (measured the same two ways). Prints CPU time per minute,
// wake-ups per second and the client's ratios to the bare window.
//
// Usage: idle-bench [--seconds N] [--warmup S] [--client PATH] [-- extra client arguments]
// Needs an X11 display (xvfb-run works). The client is started with --demo and measured in whatever
// state the warm-up leaves it: to measure it connected, a person signs in and connects meanwhile.
// Without a client executable only the bare window is measured.

#include "ProcessUsage.h"
#include "TopLevelWindows.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QStandardPaths>
#include <QThread>

#include <cstdio>
#include <optional>

namespace {

struct Options
{
    int seconds = 60;
    int warmup = 15;
    QString client;
    QStringList clientArguments;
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
        if (argument == QLatin1String("--")) {
            options.clientArguments = arguments.mid(i + 1);
            break;
        }
        const QString value = arguments.value(i + 1);
        if (argument == QLatin1String("--seconds")) {
            options.seconds = qMax(1, value.toInt());
            ++i;
        } else if (argument == QLatin1String("--warmup")) {
            options.warmup = qMax(0, value.toInt());
            ++i;
        } else if (argument == QLatin1String("--client")) {
            options.client = value;
            ++i;
        }
    }
    return options;
}

// The client named on the command line, else on the PATH, else in this build tree.
QString findClient(const QString &given)
{
    if (!given.isEmpty()) {
        return QFileInfo(given).isExecutable() ? given : QString();
    }
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("quorvane-client"));
    if (!onPath.isEmpty()) {
        return onPath;
    }
    const QDir build(QCoreApplication::applicationDirPath() + QStringLiteral("/../.."));
    for (const char *place :
         {"quorvane-client", "src/quorvane-client", "app/quorvane-client", "src/App/quorvane-client"}) {
        const QString path = build.filePath(QLatin1String(place));
        if (QFileInfo(path).isExecutable()) {
            return path;
        }
    }
    return {};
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

// Starts the program, waits for its window and the warm-up, then measures it shown and hidden.
std::optional<Measurement> run(const QString &label, const QString &program, const QStringList &arguments,
                               int warmup, int seconds)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted()) {
        std::fprintf(stderr, "%s: could not start %s\n", qPrintable(label), qPrintable(program));
        return std::nullopt;
    }
    const pid_t pid = pid_t(process.processId());
    std::optional<Measurement> result;
    if (!waitForWindow(pid)) {
        std::fprintf(stderr, "%s: no window appeared\n", qPrintable(label));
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

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && QLatin1String(argv[1]) == QLatin1String("--baseline-window")) {
        return baselineWindow(argc, argv);
    }
    QCoreApplication app(argc, argv);
    const Options options = parse(app.arguments().mid(1));

    const std::optional<Measurement> base =
        run(QStringLiteral("bare window"), QCoreApplication::applicationFilePath(),
            {QStringLiteral("--baseline-window")}, 3, options.seconds);
    if (!base) {
        return 1;
    }
    const QString client = findClient(options.client);
    std::optional<Measurement> measured;
    if (client.isEmpty()) {
        std::printf("quorvane-client not found (give --client PATH): measuring the bare window only\n");
    } else {
        measured = run(QStringLiteral("client"), client,
                       QStringList{QStringLiteral("--demo")} + options.clientArguments, options.warmup,
                       options.seconds);
    }

    std::printf("\nidle over %d s windows\n", options.seconds);
    printRow("bare window, shown", base->shown);
    printRow("bare window, hidden", base->hidden);
    if (measured) {
        printRow("client, shown", measured->shown);
        printRow("client, hidden", measured->hidden);
        std::printf("client / bare window\n");
        printRatios("shown", measured->shown, base->shown);
        printRatios("hidden", measured->hidden, base->hidden);
    }
    return client.isEmpty() || measured ? 0 : 1;
}
