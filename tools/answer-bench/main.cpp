// Feeds the service client endless answers from the fake service, with a success and with an error
// status, plain and compressed, and prints the peak resident memory before and after each call: the growth
// stays near the answer ceiling however much the peer sends.
//
//   answer-bench

#include "Core/API/URLSessionAPIClient.h"
#include "Core/Concurrency/ErrorBase.h"
#include "LoopbackGuard.h"

#include "support/AsyncTest.h"
#include "support/FakeSubscriptionService.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>

#include <chrono>
#include <cstdio>

#include <sys/resource.h>

namespace {

double peakResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void measure(const char *label, int status, const QByteArray &contentType)
{
    FakeSubscriptionService service;
    if (service.start() == 0) {
        std::printf("%s: the fake service could not start\n", label);
        return;
    }
    FakeSubscriptionService::Response endless{status, QByteArray(64 * 1024, 'x'), contentType};
    endless.endless = true;
    service.respond("GET", "/api/v1/servers", endless);

    const double before = peakResidentMegabytes();
    const auto start = std::chrono::steady_clock::now();
    QString result;
    {
        QNetworkAccessManager manager;
        URLSessionAPIClient client(service.baseURL(), &manager);
        const auto outcome = runTask(client.fetchServers("t", "d"), std::chrono::seconds(120));
        result = !outcome.done() ? QStringLiteral("still running after 120 s")
                 : outcome.error ? describeException(outcome.error)
                                 : QStringLiteral("success");
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    std::printf("%-22s ended after %6.2f s: %s\n%-22s peak resident memory %7.1f MB before, %7.1f MB after "
                "(growth %5.1f MB; ceiling %lld MB)\n",
                label, elapsed.count(), qPrintable(result.left(80)) /* an error status carries its body */,
                "", before, peakResidentMegabytes(), peakResidentMegabytes() - before,
                static_cast<long long>(URLSessionAPIClient::maxAnswerBytes / (1024 * 1024)));
}

} // namespace

int main(int argc, char **argv)
{
    // Nothing the bench runs may leave this machine.
    LoopbackGuard::arm();
    QCoreApplication app(argc, argv);
    // The fake compresses JSON but not other types: Qt inflates the former itself.
    measure("endless 200 answer", 200, "application/octet-stream");
    measure("endless 500 answer", 500, "application/octet-stream");
    measure("endless 200 gzip", 200, "application/json");
    measure("endless 500 gzip", 500, "application/json");
    return 0;
}
