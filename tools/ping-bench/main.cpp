// Two measurements, printed as plain figures:
//  1. The latency prober against 200 loopback listeners (most accepting, some refusing, some silent),
//     beside a raw non-blocking connect() to the same listeners with the same concurrency and time-out,
//     timed in the same run: the prober's overhead per probe.
//  2. The process CPU time per minute while the traffic poller (every 1 s) and the outbound poller
//     (every 3 s) run against a fake engine in a child process (so that the engine's own work is not
//     counted). The measured window is shorter than a minute and extrapolated; the output says so.
//
//   ping-bench [window-seconds]     (default 20)

#include "Core/Network/ActiveOutboundService.h"
#include "Core/Network/PingService.h"
#include "Core/Network/TrafficStatsService.h"
#include "LoopbackGuard.h"
#include "support/FakeEngineAPI.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <numeric>
#include <vector>

using namespace std::chrono_literals;
using Clock_ = std::chrono::steady_clock;

namespace {

// Together with the slot pattern in benchProber, each 20 listeners hold 16 accepting, 3 refusing
// and 1 silent one, so 200 give 160, 30 and 10.
constexpr int listenerCount = 200;
// Each round runs the raw batch and then the prober over every listener, so silent time-outs are
// counted out of 10 × 3 = 30.
constexpr int rounds = 3;

// The outcome each listener should produce: only accepting ones may yield a successful probe.
enum class Kind { accepting, refusing, silent };

// fd is the bound socket, filler is used only by silent listeners, and port is the one the kernel
// assigned.
struct Listener
{
    Kind kind;
    int fd = -1;
    int filler = -1;
    int port = 0;
};

Listener makeListener(Kind kind)
{
    Listener l{kind};
    l.fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(l.fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(l.fd, reinterpret_cast<sockaddr *>(&address), &length);
    l.port = ntohs(address.sin_port);
    if (kind == Kind::accepting) {
        ::listen(l.fd, 1024);
    } else if (kind == Kind::silent) {
        // A full accept queue: further handshakes are dropped and connects just wait.
        ::listen(l.fd, 0);
        // This blocking connect takes the place in the queue of 0 and is never accepted, so the
        // queue stays full until benchProber closes the filler at the end.
        l.filler = ::socket(AF_INET, SOCK_STREAM, 0);
        ::connect(l.filler, reinterpret_cast<sockaddr *>(&address), sizeof address);
    }
    return l;
}

// Takes what accepting listeners have queued, so that their queues never fill up between rounds.
void drainAccepts(const std::vector<Listener> &listeners)
{
    for (const auto &l : listeners) {
        if (l.kind != Kind::accepting) {
            continue;
        }
        ::fcntl(l.fd, F_SETFL, ::fcntl(l.fd, F_GETFL) | O_NONBLOCK);
        // The socket is non-blocking, so accept() returns -1 once the queue is empty and the loop
        // ends.
        for (int c; (c = ::accept(l.fd, nullptr, nullptr)) >= 0;) {
            ::close(c);
        }
    }
}

// Raw non-blocking connects, at most `limit` in flight, each ended by its outcome or the time-out.
std::vector<double> rawBatch(const std::vector<Listener> &listeners, int limit,
                             std::chrono::milliseconds timeout)
{
    struct InFlight
    {
        std::size_t index;
        int fd;
        Clock_::time_point started;
    };
    // Indexed like listeners, so benchProber can pair rawMs[i] with the prober's sample for the
    // same listener.
    std::vector<double> latencyMs(listeners.size(), 0);
    std::vector<InFlight> flying;
    std::size_t next = 0;
    // When connect() succeeds at once or fails with anything other than EINPROGRESS, the elapsed
    // time is recorded immediately and the socket is closed. When rc is 0, errno is not read.
    auto launch = [&] {
        const Listener &l = listeners[next];
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(l.port));
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        const auto started = Clock_::now();
        const int rc = ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
        if (rc == 0 || errno != EINPROGRESS) {
            latencyMs[next] = std::chrono::duration<double, std::milli>(Clock_::now() - started).count();
            ::close(fd);
        } else {
            flying.push_back({next, fd, started});
        }
        ++next;
    };
    // Runs until every listener has been launched and none is still in flight.
    while (next < listeners.size() || !flying.empty()) {
        while (next < listeners.size() && static_cast<int>(flying.size()) < limit) {
            launch();
        }
        // When every launch finished at once there is nothing to poll, and the loop condition is
        // checked again.
        if (flying.empty()) {
            continue;
        }
        // Built in the same order as flying, so fds[i] and flying[i] refer to the same connect.
        std::vector<pollfd> fds;
        for (const auto &f : flying) {
            fds.push_back({f.fd, POLLOUT, 0});
        }
        ::poll(fds.data(), fds.size(), 5);
        const auto now = Clock_::now();
        // Walks backwards, so erasing entry i does not shift the entries still to be visited.
        for (std::size_t i = fds.size(); i-- > 0;) {
            // Any event counts as done, whether writable, error or hang-up, so a refused connect
            // ends here too. Only the time is kept, not the outcome.
            const bool done = fds[i].revents != 0;
            const bool expired = now - flying[i].started >= timeout;
            if (done || expired) {
                // An expired connect records exactly the time-out, which benchProber's >= 2000.0
                // test counts as timed out.
                latencyMs[flying[i].index] =
                    done ? std::chrono::duration<double, std::milli>(now - flying[i].started).count()
                         : std::chrono::duration<double, std::milli>(timeout).count();
                ::close(flying[i].fd);
                flying.erase(flying.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
    }
    return latencyMs;
}

struct Stats
{
    double mean = 0, median = 0, p95 = 0, max = 0;
    std::size_t n = 0;
};

// Takes a copy to sort. For an even n the median is the upper middle value, and p95 is index
// n*95/100 capped at n-1. For 480 accepting values that is index 456, and for 3 batch times it is
// index 2. Empty input gives all zeros with n=0.
Stats stats(std::vector<double> values)
{
    Stats s;
    if (values.empty()) {
        return s;
    }
    std::sort(values.begin(), values.end());
    s.n = values.size();
    s.mean = std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
    s.median = values[values.size() / 2];
    s.p95 = values[std::min(values.size() - 1, values.size() * 95 / 100)];
    s.max = values.back();
    return s;
}

void printStats(const char *label, const Stats &s)
{
    std::printf("  %-34s n=%4zu  mean %8.3f  median %8.3f  p95 %8.3f  max %8.3f ms\n", label, s.n, s.mean,
                s.median, s.p95, s.max);
}

// Runs the event loop, blocked while there is nothing to do, as the application's own loop is.
void runEventsFor(std::chrono::milliseconds duration)
{
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

// User and system time of the whole process, all threads included. The forked engine is not
// counted, since RUSAGE_SELF excludes children.
double cpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void benchProber()
{
    std::vector<Listener> listeners;
    for (int i = 0; i < listenerCount; ++i) {
        // Spread through the list: of every 20, three refuse and one stays silent.
        const int slot = i % 20;
        // Slots 1, 8 and 15 refuse and slot 3 stays silent, which spreads the slow and failing
        // probes through the batch instead of bunching them.
        const Kind kind = slot == 3                                ? Kind::silent
                          : (slot == 1 || slot == 8 || slot == 15) ? Kind::refusing
                                                                   : Kind::accepting;
        listeners.push_back(makeListener(kind));
    }
    std::map<Kind, int> counts;
    for (const auto &l : listeners) {
        ++counts[l.kind];
    }
    // The time-out in this line is the 2000 ms passed to rawBatch. The concurrency is
    // PingService's own limit, used for both sides.
    std::printf("Latency prober: %d loopback listeners (%d accepting, %d refusing, %d silent), %d at once, "
                "2 s time-out, %d rounds\n",
                listenerCount, counts[Kind::accepting], counts[Kind::refusing], counts[Kind::silent],
                PingService::maxConcurrentProbes, rounds);

    std::vector<PingService::Target> targets;
    for (const auto &l : listeners) {
        targets.push_back({QStringLiteral("127.0.0.1"), l.port});
    }

    // Overhead is taken per listener, as the prober's time minus the raw time for the same
    // listener in the same round, so it can be negative.
    std::map<Kind, std::vector<double>> raw, prober, overhead;
    std::vector<double> rawBatchSeconds, proberBatchSeconds;
    int proberTimeouts = 0, rawTimeouts = 0, mismatches = 0;
    for (int round = 0; round < rounds; ++round) {
        // Draining before each batch means neither side meets connections left over from the
        // other.
        drainAccepts(listeners);
        const auto rawStart = Clock_::now();
        const auto rawMs = rawBatch(listeners, PingService::maxConcurrentProbes, 2000ms);
        rawBatchSeconds.push_back(std::chrono::duration<double>(Clock_::now() - rawStart).count());
        drainAccepts(listeners);

        // A fresh service each round, so no sample from an earlier round can satisfy the lookup
        // below.
        PingService service;
        QEventLoop loop;
        // The loop ends at the first samplesChanged, and the batch time is measured to that
        // moment.
        QObject::connect(&service, &PingService::samplesChanged, &loop, &QEventLoop::quit);
        const auto proberStart = Clock_::now();
        // The 3600 s interval keeps a second batch from starting while the round is being read.
        service.start(targets, 3600.0);
        loop.exec();
        proberBatchSeconds.push_back(std::chrono::duration<double>(Clock_::now() - proberStart).count());
        service.stop();

        for (std::size_t i = 0; i < listeners.size(); ++i) {
            // at() throws if the prober produced no sample for a listener.
            const auto &sample =
                service.samples().at(PingService::key(QStringLiteral("127.0.0.1"), listeners[i].port));
            const double proberMs = std::chrono::duration<double, std::milli>(sample.latency).count();
            const Kind kind = listeners[i].kind;
            if (sample.ok != (kind == Kind::accepting)) {
                ++mismatches;
            }
            // Silent listeners are left out of the latency figures. They only count as timed out
            // when they reached 2000 ms.
            if (kind == Kind::silent) {
                proberTimeouts += proberMs >= 2000.0 ? 1 : 0;
                rawTimeouts += rawMs[i] >= 2000.0 ? 1 : 0;
                continue;
            }
            raw[kind].push_back(rawMs[i]);
            prober[kind].push_back(proberMs);
            overhead[kind].push_back(proberMs - rawMs[i]);
        }
    }
    drainAccepts(listeners);

    std::printf(" Latency per probe (accepting):\n");
    printStats("raw non-blocking connect()", stats(raw[Kind::accepting]));
    printStats("PingService", stats(prober[Kind::accepting]));
    printStats("overhead (PingService - raw)", stats(overhead[Kind::accepting]));
    std::printf(" Latency per probe (refusing):\n");
    printStats("raw non-blocking connect()", stats(raw[Kind::refusing]));
    printStats("PingService", stats(prober[Kind::refusing]));
    printStats("overhead (PingService - raw)", stats(overhead[Kind::refusing]));
    std::printf(" Silent listeners timed out: PingService %d of %d, raw %d of %d\n", proberTimeouts,
                counts[Kind::silent] * rounds, rawTimeouts, counts[Kind::silent] * rounds);
    std::printf(" Outcome mismatches (ok on a refusing/silent listener or failure on an accepting one): %d\n",
                mismatches);
    // With 3 rounds, the median is the middle one of three batch times.
    std::printf(" Whole batch: raw %.3f s, PingService %.3f s (median of %d rounds)\n",
                stats(rawBatchSeconds).median, stats(proberBatchSeconds).median, rounds);

    for (const auto &l : listeners) {
        if (l.filler >= 0) {
            ::close(l.filler);
        }
        ::close(l.fd);
    }
}

// The fake engine in its own process; it ends when the parent closes the control pipe.
pid_t startEngine(int &port, int &control)
{
    // portPipe carries the bound port from child to parent. The parent keeps only the write end of
    // controlPipe, and closing it gives the child EOF.
    int portPipe[2];
    int controlPipe[2];
    if (::pipe(portPipe) != 0 || ::pipe(controlPipe) != 0) {
        return -1;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(portPipe[0]);
        ::close(controlPipe[1]);
        FakeEngineAPI engine;
        engine.setKeepAlive(true);
        engine.setSecret("bench-secret");
        engine.setNow("node-7");
        // -1 when the engine could not start; main treats any port <= 0 as failure.
        int bound = engine.start(0) ? engine.port() : -1;
        (void)!::write(portPipe[1], &bound, sizeof bound);
        ::close(portPipe[1]);
        // poll() returns 0 on each 250 ms time-out, which adds traffic. EOF or an error makes it
        // return nonzero and ends the loop.
        pollfd fd{controlPipe[0], POLLIN, 0};
        // Traffic keeps flowing while the parent measures; EOF on the pipe ends the engine.
        while (::poll(&fd, 1, 250) == 0) {
            engine.addTraffic(250'000, 1'250'000);
        }
        // _exit() keeps the child from running exit handlers and static destructors copied from
        // the parent.
        engine.stop();
        ::_exit(0);
    }
    ::close(portPipe[1]);
    ::close(controlPipe[0]);
    // Preset to -1, so a failed read leaves a value that main rejects.
    port = -1;
    (void)!::read(portPipe[0], &port, sizeof port);
    ::close(portPipe[0]);
    control = controlPipe[1];
    return pid;
}

void benchPollers(pid_t engine, int port, int windowSeconds)
{
    const QString base = QStringLiteral("http://127.0.0.1:") + QString::number(port);
    // Returns the same secret the child's engine was given.
    const auto secret = [] { return std::optional<QString>(QStringLiteral("bench-secret")); };

    std::printf("\nEngine-API pollers: fake engine in child process %d on port %d (keep-alive on)\n",
                static_cast<int>(engine), port);

    // The same process with nothing running, for comparison.
    const int idleSeconds = std::max(2, windowSeconds / 4);
    double cpu0 = cpuSeconds();
    runEventsFor(std::chrono::seconds(idleSeconds));
    // CPU per minute is the CPU seconds × 60 / seconds measured: 0.01 s over 5 s is 0.12 s.
    const double idle = (cpuSeconds() - cpu0) * 60.0 / idleSeconds;

    TrafficStatsService traffic(secret, Clock::system(), base);
    ActiveOutboundService outbound(secret, Clock::system(), base);
    const auto answered = [&] { return traffic.pollsEnded() + outbound.pollsEnded(); };
    traffic.start(1.0);
    outbound.start(3.0);
    // Not measured, so that opening connections and handling the first answers stay out of the
    // window.
    runEventsFor(3s); // warm-up: connections opened, first answers handled
    const int answeredBefore = answered();
    cpu0 = cpuSeconds();
    const auto wall0 = Clock_::now();
    runEventsFor(std::chrono::seconds(windowSeconds));
    const double cpu = cpuSeconds() - cpu0;
    const double wall = std::chrono::duration<double>(Clock_::now() - wall0).count();
    // Polls from both services that ended within the window. At 1 s and 3 s, a 20 s window should
    // give about 20 + 7.
    const int requests = answered() - answeredBefore;

    std::printf(" Measured window: %.1f s (shortened; figures below are extrapolated to one minute)\n", wall);
    std::printf(
        " Requests answered in the window: %d (%.1f per second); fresh %s, rate down %lld B/s, tag %s\n",
        requests, requests / wall, traffic.isFresh() ? "yes" : "no",
        static_cast<long long>(traffic.rateDownlinkBps()), qPrintable(outbound.currentTagText()));
    // Scaled by measured wall time rather than the requested window: 0.05 s of CPU over 20 s gives
    // 150 ms per minute, which is 0.25% of one core.
    std::printf(" Process CPU time per minute, both pollers running: %.1f ms (%.3f%% of one core)\n",
                cpu * 60.0 / wall * 1000.0, cpu / wall * 100.0);
    std::printf(" Process CPU time per minute, idle baseline (%d s):   %.1f ms\n", idleSeconds,
                idle * 1000.0);
    // Guarded so that a window with no answers prints 0 instead of dividing by zero.
    std::printf(" CPU time per request: %.1f us\n", requests > 0 ? cpu / requests * 1e6 : 0.0);
    traffic.stop();
    outbound.stop();
}

} // namespace

int main(int argc, char **argv)
{
    // Nothing the bench runs may leave this machine.
    LoopbackGuard::arm();
    // atoi() of something that is not a number gives 0, which is raised to 1 s.
    const int windowSeconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;

    // Forked before Qt starts any thread.
    int enginePort = -1;
    int engineControl = -1;
    const pid_t engine = startEngine(enginePort, engineControl);
    if (engine < 0 || enginePort <= 0) {
        std::fprintf(stderr, "could not start the fake engine\n");
        return 1;
    }

    // Made only after the fork, so the child never inherits Qt's threads.
    QCoreApplication app(argc, argv);
    benchProber();
    benchPollers(engine, enginePort, windowSeconds);

    ::close(engineControl);
    // Closing the control pipe above gives the child EOF, so it stops the engine and exits, and
    // waitpid() reaps it. Its status does not affect the exit code.
    int status = 0;
    ::waitpid(engine, &status, 0);
    return 0;
}
