/*
 * Drives LeakProbeService against a local fake of the public-IP and geolocation services, with a
 * virtual clock controlling timeouts and timestamps. A refresh asks the public-IP service first.
 * Only when the answer is a plain address that differs from the pre-connect one does it ask for
 * the country. The result is published as a status that moves from checking to protected, leak
 * detected or probe failed. The fixture records every published status, so tests can check both
 * the final verdict and the sequence, including that superseded or orphaned probes publish
 * nothing.
 */
#include "Core/Diagnostics/LeakProbeService.h"
#include "Platform/InfoDictionary.h"
#include "support/AsyncTest.h"
#include "support/FakePublicIPService.h"
#include "support/VirtualClock.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>

#include <gtest/gtest.h>

#include <vector>

using namespace std::chrono_literals;

namespace {

using Service = FakePublicIPService::Service;
using Status = LeakProbeStatus;

// This is the expected reason for every answer that lacks the required JSON shape; the curly
// apostrophes must match exactly.
const char *const formatError = "The data couldn’t be read because it isn’t in the correct format.";

struct LeakProbeFixture : ::testing::Test
{
    LeakProbeFixture()
    {
        // The fake must be listening before its URLs go into the dictionary, and the dictionary
        // must be set before fromInfoDictionary runs, so this order matters.
        EXPECT_TRUE(fake.start());
        // The service takes its two URLs from the information dictionary.
        InfoDictionary::setOverride(QVariantMap{
            {QStringLiteral("QVPublicIPURL"), QString::fromStdString(fake.publicIPURL())},
            {QStringLiteral("QVGeolocationURL"), QString::fromStdString(fake.geolocationURL())},
        });
        probe = std::make_unique<LeakProbeService>(&network, clock,
                                                   LeakProbeService::Endpoints::fromInfoDictionary());
        // Collects each published status in order, so tests can see transient states such as
        // checking, not just the final one.
        QObject::connect(probe.get(), &LeakProbeService::statusChanged,
                         [this] { statuses.push_back(probe->status()); });
    }
    // Removes the dictionary override so the endpoints of one test do not carry into the next.
    ~LeakProbeFixture() override { InfoDictionary::reset(); }

    void refresh()
    {
        // Runs the whole refresh to its end; a refresh that never finishes fails the test here.
        const auto outcome = runTask(probe->refresh());
        ASSERT_TRUE(outcome.done());
    }

    FakePublicIPService fake;
    VirtualClock clock;
    QNetworkAccessManager network;
    std::unique_ptr<LeakProbeService> probe;
    std::vector<Status> statuses;
};

} // namespace

TEST_F(LeakProbeFixture, WithoutAPreConnectAddressTheVerdictIsProtectedWithTheCountry)
{
    // A new probe has checked nothing: its status is unknown and it has no timestamp.
    EXPECT_EQ(probe->status(), Status::unknown());
    EXPECT_FALSE(probe->lastChecked());

    fake.setAnswer(Service::geolocation, 200, "  Germany \r\n");
    refresh();

    // Exactly two statuses are published: checking, then protected with the fake's default address
    // and the country trimmed to Germany.
    EXPECT_EQ(statuses,
              (std::vector<Status>{Status::checking(), Status::protected_(QStringLiteral("203.0.113.7"),
                                                                          QStringLiteral("Germany"))}));
    // lastChecked is the virtual wall clock at refresh, compared in whole seconds.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(clock.wallNow().time_since_epoch());
    ASSERT_TRUE(probe->lastChecked());
    EXPECT_EQ(probe->lastChecked()->toSecsSinceEpoch(), seconds.count());

    const auto requests = fake.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].service, Service::publicIP);
    // The public-IP request asks for JSON and carries a time parameter equal to those same epoch
    // seconds.
    EXPECT_EQ(requests[0].query, (std::vector<std::pair<std::string, std::string>>{
                                     {"format", "json"}, {"_t", std::to_string(seconds.count())}}));
    EXPECT_EQ(requests[0].userAgent, "quorvane-client");
    // The country is requested with the address as one path segment.
    EXPECT_EQ(requests[1].path, "/geo/203.0.113.7/country_name/");
    // Only the public-IP request carries the app's own user agent; the geolocation request must
    // not.
    EXPECT_TRUE(requests[1].userAgent.empty() || requests[1].userAgent != "quorvane-client");
}

TEST_F(LeakProbeFixture, TheSameAddressAsBeforeConnectingIsALeakAndSkipsTheCountry)
{
    // A pre-connect address equal to the one the fake reports is the leak case, and no country is
    // fetched.
    probe->setPreConnectIp(QStringLiteral("203.0.113.7"));
    refresh();
    EXPECT_EQ(probe->status(), Status::leakDetected(QStringLiteral("203.0.113.7")));
    EXPECT_EQ(fake.requestCount(Service::geolocation), 0u);

    // A different pre-connect address is protection.
    probe->setPreConnectIp(QStringLiteral("198.51.100.1"));
    refresh();
    // The country here comes from the fake's default geolocation answer.
    EXPECT_EQ(probe->status(), Status::protected_(QStringLiteral("203.0.113.7"), QStringLiteral("Germany")));
}

TEST_F(LeakProbeFixture, AnUnusableCountryAnswerLeavesProtectedWithoutCountry)
{
    // Blank text, bodies that are not valid UTF-8 (including a character cut short), an answer
    // longer than maxAnswerBytes and an empty error answer all yield protected without a country.
    const struct
    {
        int status;
        std::string body;
    } cases[] = {
        {200, " \n"},
        {200, std::string("\xff\xfe", 2)},
        // A name whose last character is cut off is not a country either.
        {200, "Deutschland \xc3"},
        {200, "Espa\xc3\xb1"
              "a\xe2\x82"},
        {200, "\xed\xa0\x80"},
        // Nothing that long is a country name.
        {200, std::string(LeakProbeService::maxAnswerBytes + 1, 'x')},
        {500, ""},
    };
    for (const auto &c : cases) {
        fake.setAnswer(Service::geolocation, c.status, c.body);
        refresh();
        EXPECT_EQ(probe->status(), Status::protected_(QStringLiteral("203.0.113.7"), std::nullopt)) << c.body;
    }

    // The status code is not looked at: a text is a country whatever the status.
    fake.setAnswer(Service::geolocation, 404, "Undefined");
    refresh();
    // Even text that reads like an error is taken as the country name.
    EXPECT_EQ(probe->status().country(), QStringLiteral("Undefined"));
}

TEST_F(LeakProbeFixture, ASilentGeolocationServiceTimesOutAfterFourSecondsIntoProtected)
{
    fake.setSilent(Service::geolocation, true);
    // The refresh is left in flight so the clock can be advanced while the fake holds the request.
    auto outcome = track(probe->refresh());
    // Waiting until the fake holds the request makes sure the timeout is running before time
    // moves.
    ASSERT_TRUE(waitUntil([&] { return fake.heldRequests() == 1; }));
    clock.advance(3s);
    VirtualClock::drain();
    // Three seconds in, the four-second geolocation timeout has not fired.
    EXPECT_FALSE(outcome->done());
    clock.advance(1s);
    ASSERT_TRUE(waitUntil([&] { return outcome->done(); }));
    // Once the country lookup gives up, the address is still reported as protected.
    EXPECT_EQ(probe->status(), Status::protected_(QStringLiteral("203.0.113.7"), std::nullopt));
}

TEST_F(LeakProbeFixture, LookupFailuresBecomeProbeFailedWithTheirText)
{
    // A non-JSON body, a non-string ip, a top-level array, trailing text, an invalid escape,
    // invalid UTF-8 and a body longer than maxAnswerBytes all map to the format error; a JSON
    // object without ip maps to the missing-data error.
    const struct
    {
        int status;
        std::string body;
        QString reason;
    } cases[] = {
        {502, "<html><body>Bad gateway</body></html>", QString::fromUtf8(formatError)},
        {200, R"({"ip": 5})", QString::fromUtf8(formatError)},
        {200, R"(["203.0.113.7"])", QString::fromUtf8(formatError)},
        {200, R"({"address": "203.0.113.7"})",
         QStringLiteral("The data couldn’t be read because it is missing.")},
        // Strict JSON: a stray escape, trailing text or invalid UTF-8 is no answer.
        {200, R"({"ip": "203.0.113.7"} trailing)", QString::fromUtf8(formatError)},
        {200, R"({"ip": "203.0.113.\7"})", QString::fromUtf8(formatError)},
        {200, "{\"ip\": \"203.0.113.7\xff\"}", QString::fromUtf8(formatError)},
        {200, R"({"ip": ")" + std::string(LeakProbeService::maxAnswerBytes, '1') + R"("})",
         QString::fromUtf8(formatError)},
    };
    for (const auto &c : cases) {
        fake.setAnswer(Service::publicIP, c.status, c.body);
        refresh();
        EXPECT_EQ(probe->status(), Status::probeFailed(c.reason)) << c.body;
        // The last published status equals the current one, so each failure was published, not
        // just stored.
        EXPECT_EQ(statuses.back(), probe->status());
    }
    // Without an address, no case triggers a country lookup.
    EXPECT_EQ(fake.requestCount(Service::geolocation), 0u);

    // An error status with a usable body still counts: the status code is not examined.
    fake.setAnswer(Service::publicIP, 503, R"({"ip":"198.51.100.9","extra":true})");
    refresh();
    // Extra keys are ignored, and with an address known the country lookup runs again.
    EXPECT_EQ(probe->status(), Status::protected_(QStringLiteral("198.51.100.9"), QStringLiteral("Germany")));
}

TEST_F(LeakProbeFixture, AnUnreachableOrSilentLookupServiceFails)
{
    fake.setSilent(Service::publicIP, true);
    auto outcome = track(probe->refresh());
    ASSERT_TRUE(waitUntil([&] { return fake.heldRequests() == 1; }));
    // Five seconds in, the lookup is still running: the status is checking and there is no
    // timestamp yet.
    clock.advance(5s);
    VirtualClock::drain();
    EXPECT_EQ(probe->status(), Status::checking());
    EXPECT_FALSE(probe->lastChecked());
    // By six seconds the lookup has given up, and the failure does set lastChecked.
    clock.advance(1s);
    ASSERT_TRUE(waitUntil([&] { return outcome->done(); }));
    EXPECT_EQ(probe->status(), Status::probeFailed(QStringLiteral("The request timed out.")));
    EXPECT_TRUE(probe->lastChecked());

    // With the fake stopped, the reason text comes from the network layer, so only the kind and a
    // non-empty reason are checked.
    fake.stop();
    refresh();
    EXPECT_EQ(probe->status().kind(), Status::Kind::probeFailed);
    EXPECT_FALSE(probe->status().reason().isEmpty());
}

TEST_F(LeakProbeFixture, ASupersededProbePublishesNothing)
{
    fake.setSilent(Service::publicIP, true);
    auto first = track(probe->refresh());
    ASSERT_TRUE(waitUntil([&] { return fake.heldRequests() == 1; }));

    // A second refresh replaces the first: the first request is aborted and the fake then holds a
    // new one.
    auto second = track(probe->refresh());
    ASSERT_TRUE(waitUntil([&] { return first->done(); })) << "the replaced probe's request is aborted";
    ASSERT_TRUE(waitUntil([&] { return fake.heldRequests() == 2; }));
    EXPECT_EQ(probe->status(), Status::checking());

    // Releasing the fake answers the held request, so the second probe finishes.
    fake.setSilent(Service::publicIP, false);
    ASSERT_TRUE(waitUntil([&] { return second->done(); }));
    // There is one checking status per refresh, then only the second probe's verdict.
    EXPECT_EQ(statuses, (std::vector<Status>{
                            Status::checking(), Status::checking(),
                            Status::protected_(QStringLiteral("203.0.113.7"), QStringLiteral("Germany"))}))
        << "no failure of the replaced probe may flash";
}

TEST_F(LeakProbeFixture, AProbeOutlivedByItsServiceEndsQuietly)
{
    fake.setSilent(Service::publicIP, true);
    auto outcome = track(probe->refresh());
    ASSERT_TRUE(waitUntil([&] { return fake.heldRequests() == 1; }));
    // Destroying the probe while its request is held must end the task without publishing a
    // failure.
    probe.reset();
    ASSERT_TRUE(waitUntil([&] { return outcome->done(); }));
    // Only the initial checking status was ever published.
    EXPECT_EQ(statuses, std::vector<Status>{Status::checking()});
}

TEST_F(LeakProbeFixture, OnlyAPlainAddressGoesIntoTheGeolocationURL)
{
    // Only plain IPv4 or IPv6 text goes into the geolocation path. Each answer is still reported
    // as protected, but a path fragment, host name, scoped address, stray whitespace, short IPv4
    // form or empty string gets no country.
    const struct
    {
        const char *ip;
        bool looksUpCountry;
    } cases[] = {
        {"2001:db8::1", true},    {"203.0.113.7/../../admin?x=", false},
        {"evil.example", false},  {"fe80::1%eth0", false},
        {"203.0.113.7\n", false}, {" 203.0.113.7", false},
        {"127.1", false},         {"", false},
    };
    for (const auto &c : cases) {
        const auto before = fake.requestCount(Service::geolocation);
        const QString ip = QString::fromUtf8(c.ip);
        // Building the answer with QJsonDocument escapes control characters in the address, so the
        // JSON itself stays valid.
        fake.setAnswer(Service::publicIP, 200,
                       QJsonDocument(QJsonObject{{QStringLiteral("ip"), ip}}).toJson().toStdString());
        refresh();
        EXPECT_EQ(probe->status(),
                  Status::protected_(ip, c.looksUpCountry ? std::optional(QStringLiteral("Germany"))
                                                          : std::nullopt))
            << c.ip;
        // A country request is counted only for the plain IPv6 case.
        EXPECT_EQ(fake.requestCount(Service::geolocation), before + (c.looksUpCountry ? 1 : 0)) << c.ip;
    }
    std::vector<std::string> countryPaths;
    for (const auto &r : fake.requests()) {
        if (r.service == Service::geolocation) {
            countryPaths.push_back(r.path);
        }
    }
    // Collecting every geolocation path shows that no rejected text ever reached a URL.
    EXPECT_EQ(countryPaths, std::vector<std::string>{"/geo/2001:db8::1/country_name/"});
}

TEST_F(LeakProbeFixture, TheConnectRoadsLookupCarriesOnlyTheFormat)
{
    // With false, the lookup sends only the format parameter and returns the address without
    // publishing a status.
    const auto outcome = runTask(probe->fetchPublicIp(false));
    EXPECT_EQ(outcome.get(), QStringLiteral("203.0.113.7"));
    EXPECT_EQ(fake.requests().at(0).query,
              (std::vector<std::pair<std::string, std::string>>{{"format", "json"}}));
    EXPECT_EQ(probe->status(), Status::unknown()) << "a bare lookup is no probe";
}

TEST(LeakProbeEndpoints, UnusableDictionaryValuesFallBackToTheBuiltInServices)
{
    // An empty string and a non-string value both fall back to the built-in defaults.
    InfoDictionary::setOverride(QVariantMap{
        {QStringLiteral("QVPublicIPURL"), QString()},
        {QStringLiteral("QVGeolocationURL"), 42},
    });
    auto endpoints = LeakProbeService::Endpoints::fromInfoDictionary();
    EXPECT_EQ(endpoints.publicIP, QUrl(QStringLiteral("https://api.ipify.org")));
    EXPECT_EQ(endpoints.geolocation, QUrl(QStringLiteral("https://ipapi.co/")));

    InfoDictionary::setOverride(QVariantMap{
        {QStringLiteral("QVPublicIPURL"), QStringLiteral("not a url")},
        {QStringLiteral("QVGeolocationURL"), QStringLiteral("https://geo.example/v2")},
    });
    endpoints = LeakProbeService::Endpoints::fromInfoDictionary();
    EXPECT_EQ(endpoints.publicIP, QUrl(QStringLiteral("https://api.ipify.org")));
    // A value that does not parse as a URL falls back, while a usable geolocation base gains a
    // trailing slash, so /v2 becomes /v2/.
    EXPECT_EQ(endpoints.geolocation, QUrl(QStringLiteral("https://geo.example/v2/")));
    InfoDictionary::reset();
}

// Only the program hands out the public services: a probe made without endpoints asks nothing and fails.
TEST_F(LeakProbeFixture, WithoutEndpointsNothingIsAskedAndTheProbeFails)
{
    // Built without endpoints, the probe fails with a fixed reason and sends no request.
    LeakProbeService bare(&network, clock);
    const auto outcome = runTask(bare.refresh());
    ASSERT_TRUE(outcome.done());
    EXPECT_EQ(bare.status().kind(), Status::Kind::probeFailed);
    EXPECT_EQ(bare.status(), Status::probeFailed(QStringLiteral("No public-IP service is set.")));
    EXPECT_TRUE(fake.requests().empty());
}
