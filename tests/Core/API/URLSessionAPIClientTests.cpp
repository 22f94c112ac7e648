/*
 * Drives the real HTTP client against a local fake subscription service and checks what each
 * operation sends and decodes. For each operation it checks the method, path, headers and JSON
 * body sent and the record decoded from a 200 answer. It then checks how statuses, undecodable
 * bodies, refused connections, redirects, size ceilings, time-outs, cancellation, teardown and bad
 * base URLs become APIError values. A Qt message handler collects lines of the "api" logging
 * category into g_apiLines, so tests can check what the debug log shows and hides. The closing
 * tests cover trust of a given certificate authority and APIResponseRules::mapTransport.
 */
#include "Core/API/APIResponseRules.h"
#include "Core/API/URLSessionAPIClient.h"
#include "Core/Concurrency/ErrorBase.h"
#include "Core/Utilities/AppInfo.h"
#include "Core/Utilities/Json.h"

#include "support/AsyncTest.h"
#include "support/FakeSubscriptionService.h"
#include "support/TestCertificates.h"
#include "support/VirtualClock.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QNetworkAccessManager>
#include <QSslCertificate>
#include <QTemporaryDir>

#include <functional>

namespace {

using Service = FakeSubscriptionService;

// The store is global because a Qt message handler is a plain function pointer with no place for
// context. SetUp clears it for each test.
QStringList g_apiLines;

// Only the "api" category is kept. All other messages are swallowed while this handler is
// installed, because nothing forwards them.
void captureApiLines(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    // Qt may pass a null category, so it is checked before it is wrapped.
    if (context.category && QByteArray(context.category) == "api") {
        g_apiLines.append(message);
    }
}

// Fields in order: device id, name, platform, OS version, arch, app version. Login sends only id,
// name, platform and app version; registration sends all six.
const DeviceInfo kDevice{"DEV-1", "work laptop", "Linux", "Linux 6.1.0", "x86_64", "0.6.8"};

// Parsing both sides into objects makes comparisons ignore key order and spacing. A body that is
// not an object becomes a one-key object holding its raw text, so two different non-objects still
// compare unequal and a failure shows the bytes.
QJsonObject jsonObject(const QByteArray &bytes)
{
    return Json::parseObject(bytes).value_or(QJsonObject{{"<not an object>", QString::fromUtf8(bytes)}});
}

// get rethrows whatever the outcome holds. Only an APIError is returned; success and any other
// exception, such as a cancellation, both give nullopt.
template <typename T>
std::optional<APIError> apiErrorOf(const Outcome<T> &outcome)
{
    try {
        outcome.get();
    } catch (const APIError &error) {
        return error;
    } catch (...) {
    }
    return std::nullopt;
}

class URLSessionAPIClientTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A port of 0 means the fake did not start, and every test here needs it.
        ASSERT_NE(port, 0);
        g_apiLines.clear();
        // The earlier handler is kept so TearDown can put it back; otherwise capture would leak
        // into later tests.
        previousHandler = qInstallMessageHandler(captureApiLines);
    }
    void TearDown() override { qInstallMessageHandler(previousHandler); }

    // Declared first so that it stops last, after the manager has closed its connections.
    Service service;
    // This initializer may call service.start() because service is declared, and so built, just
    // above.
    int port = service.start();
    QNetworkAccessManager manager;
    VirtualClock clock;
    // The client needs the service's URL, the manager and the clock, all declared and built before
    // it.
    URLSessionAPIClient client{service.baseURL(), &manager, clock};
    QtMessageHandler previousHandler = nullptr;
};

// One row describes one operation: the request it must send, the 200 answer the fake gives, and a
// check that the decoded record matches.
struct OperationCase
{
    const char *name;
    QByteArray method;
    QString path;
    // The body the fake answers with, status 200.
    QByteArray answer;
    // nullopt: no body at all.
    std::optional<QByteArray> expectedBody;
    // nullopt: no Authorization header.
    std::optional<QByteArray> authorization;
    // The X-Device-ID value expected; it comes from the call's arguments, as "DEV-2" in the
    // refresh row shows.
    QByteArray deviceID;
    // Runs the operation; true when it decoded the answer into the expected record.
    std::function<QCoro::Task<bool>(APIClientProtocol &)> call;
    // Headers expected besides the shared ones. When this is empty, the two preference headers
    // must be absent.
    QList<QPair<QByteArray, QByteArray>> extraHeaders = {};
};

// kAuth is the record that kAuthAnswer must decode to; login and refresh share both.
const QByteArray kAuthAnswer =
    R"({"access_token":"at","refresh_token":"rt","expires_in":3600,"user":{"id":"u1","email":"a@b.c"}})";
const AuthResponse kAuth{"at", "rt", 3600, AuthUser{"u1", "a@b.c"}};

std::vector<OperationCase> operationCases()
{
    return {
        {"login", "POST", "/api/v1/auth/login", kAuthAnswer,
         R"({"email":"a@b.c","password":"pw","device_id":"DEV-1","device_name":"work laptop","platform":"Linux",)"
         R"("app_version":"0.6.8"})",
         std::nullopt, "DEV-1",
         [](APIClientProtocol &api) -> QCoro::Task<bool> {
             auto call = api.login("a@b.c", "pw", kDevice);
             const auto result = co_await call;
             // The row passes when the decoded record equals kAuth; a decoding error would surface
             // as the task's error instead.
             co_return result == kAuth;
         }},
        {"refreshToken", "POST", "/api/v1/auth/refresh", kAuthAnswer,
         R"({"refresh_token":"rt0","device_id":"DEV-2"})", std::nullopt, "DEV-2",
         [](APIClientProtocol &api) -> QCoro::Task<bool> {
             // Refresh sends no Authorization header; the refresh token and device id travel in
             // the body.
             auto call = api.refreshToken("rt0", "DEV-2");
             const auto result = co_await call;
             co_return result == kAuth;
         }},
        {"registerDevice", "POST", "/api/v1/devices/register",
         R"({"device_limit":3,"registered_devices":2,"device_allowed":true})",
         R"({"device_id":"DEV-1","device_name":"work laptop","platform":"Linux","os_version":"Linux 6.1.0",)"
         R"("arch":"x86_64","app_version":"0.6.8"})",
         "Bearer tok", "DEV-1",
         [](APIClientProtocol &api) -> QCoro::Task<bool> {
             auto call = api.registerDevice(kDevice, "tok");
             const auto result = co_await call;
             co_return result == DeviceRegistrationResponse{3, 2, true};
         }},
        {"fetchSubscriptionStatus", "GET", "/api/v1/subscription/status",
         R"({"active":true,"expires_at":"2025-01-01T00:00:00.5Z","traffic_used_bytes":5,)"
         R"("traffic_limit_bytes":107374182400,"plan_name":"pro","device_limit":3,"registered_devices":1})",
         std::nullopt, "Bearer tok", "DEV-1",
         [](APIClientProtocol &api) -> QCoro::Task<bool> {
             auto call = api.fetchSubscriptionStatus("tok", "DEV-1");
             const auto status = co_await call;
             // The answer's ".5Z" fraction must decode to the same instant as ".500Z".
             co_return status ==
                 SubscriptionStatus{
                     true, *parseRfc3339("2025-01-01T00:00:00.500Z"), 5, 107374182400LL, "pro", 3, 1};
         }},
        {"fetchSingBoxConfig",
         "GET",
         "/api/v1/client/sing-box-config",
         R"({"profile_id":"p","config_version":7,"expires_at":"2025-01-01T00:00:00Z","recommended_protocol":"auto",)"
         R"("min_client_version":"0.1.0","sing_box_version":"1.13.11","config":{"log":{"level":"info"}}})",
         std::nullopt,
         "Bearer tok",
         "DEV-1",
         [](APIClientProtocol &api) -> QCoro::Task<bool> {
             auto call = api.fetchSingBoxConfig("tok", "DEV-1", QString("node-1"), QString("trojan"));
             const auto config = co_await call;
             // The nested config object is kept as raw JSON text, so it is parsed again to
             // compare.
             co_return config.profileID == "p" && config.configVersion == 7 &&
                 jsonObject(config.rawConfigJSON) == jsonObject(R"({"log":{"level":"info"}})");
         },
         {{"X-Preferred-Server", "node-1"}, {"X-Protocol-Mode", "trojan"}}},
        {"fetchServers", "GET", "/api/v1/servers",
         R"({"servers":[{"id":"s1","name":"one","protocol":"vless","host":"h","port":443}],"recommended":"s1"})",
         std::nullopt, "Bearer tok", "DEV-1",
         [](APIClientProtocol &api) -> QCoro::Task<bool> {
             auto call = api.fetchServers("tok", "DEV-1");
             const auto list = co_await call;
             co_return list.servers.size() == 1 && list.servers[0].id == "s1" && list.recommended == "s1";
         }},
        {"createBillingPortalSession", "POST", "/api/v1/billing-portal",
         R"({"url":"https://billing.example/s/1"})", R"({"return_url":"https://app.example/back?x=1%202"})",
         "Bearer tok", "DEV-1",
         [](APIClientProtocol &api) -> QCoro::Task<bool> {
             auto call =
                 api.createBillingPortalSession("tok", "DEV-1", QUrl("https://app.example/back?x=1%202"));
             const auto portal = co_await call;
             co_return portal.url == QUrl("https://billing.example/s/1");
         }},
        {"createBillingPortalSession without return", "POST", "/api/v1/billing-portal",
         R"({"url":"https://billing.example/s/2"})", "{}", "Bearer tok", "DEV-1",
         [](APIClientProtocol &api) -> QCoro::Task<bool> {
             // Without a return URL the body is an empty object rather than no body.
             auto call = api.createBillingPortalSession("tok", "DEV-1", std::nullopt);
             const auto portal = co_await call;
             co_return portal.url == QUrl("https://billing.example/s/2");
         }},
        {"fetchReferralStatus", "GET", "/api/v1/account/referral",
         R"({"code":"ABC","signups":2,"converted":1,"dollars_per_side":5,"max_uses":10,"slots_remaining":8})",
         std::nullopt, "Bearer tok", "DEV-1",
         [](APIClientProtocol &api) -> QCoro::Task<bool> {
             auto call = api.fetchReferralStatus("tok", "DEV-1");
             const auto result = co_await call;
             co_return result == ReferralStatus{"ABC", 2, 1, 5, 10, 8, std::nullopt};
         }},
        {"redeemReferralCode", "POST", "/api/v1/account/referral/redeem", R"({"ok":true,"credit_cents":500})",
         R"({"code":" Mixed-Case "})", "Bearer tok", "DEV-1",
         [](APIClientProtocol &api) -> QCoro::Task<bool> {
             // The code is sent exactly as typed, spaces and case included.
             auto call = api.redeemReferralCode(" Mixed-Case ", "tok", "DEV-1");
             const auto result = co_await call;
             co_return result == ReferralRedeemResponse{true, 500};
         }},
        {"submitBugReport", "POST", "/api/v1/bug-reports", R"({"ok":true,"id":"r1"})",
         R"({"message":"it broke","context":"v1"})", "Bearer", "DEV-1",
         [](APIClientProtocol &api) -> QCoro::Task<bool> {
             // An empty token still sends the header.
             auto call = api.submitBugReport("it broke", QString("v1"), "", "DEV-1");
             const auto result = co_await call;
             co_return result == BugReportResponse{true, "r1"};
         }},
        {"submitBugReport without context", "POST", "/api/v1/bug-reports", R"({"ok":false})",
         R"({"message":"m"})", "Bearer tok", "DEV-1",
         [](APIClientProtocol &api) -> QCoro::Task<bool> {
             // Without context the key is left out of the body. An answer without an id decodes to
             // nullopt.
             auto call = api.submitBugReport("m", std::nullopt, "tok", "DEV-1");
             const auto result = co_await call;
             co_return result == BugReportResponse{false, std::nullopt};
         }},
    };
}

} // namespace

TEST_F(URLSessionAPIClientTests, EveryOperationSendsItsRequestAndDecodesItsAnswer)
{
    // Each row clears the fake's log and sets its answer, so the single request checked below is
    // that row's own.
    for (const OperationCase &c : operationCases()) {
        SCOPED_TRACE(c.name);
        service.clearRequests();
        service.respond(c.method, c.path, {200, c.answer});

        const auto outcome = runTask(c.call(client));
        ASSERT_TRUE(outcome.done());
        // A failed call is reported and the loop moves on, so one broken row does not hide the
        // others.
        if (outcome.error) {
            ADD_FAILURE() << describeException(outcome.error).toStdString();
            continue;
        }
        EXPECT_TRUE(*outcome.value);

        const auto requests = service.requests();
        ASSERT_EQ(requests.size(), 1);
        const auto &r = requests.first();
        EXPECT_EQ(r.method, c.method);
        EXPECT_EQ(r.path, c.path);
        // Preferences travel in headers, so no operation uses a query string.
        EXPECT_EQ(r.query, QString());
        EXPECT_EQ(r.header("Accept"), QByteArray("application/json"));
        // The User-Agent is built from the full version, while X-App-Version below carries the
        // short one.
        EXPECT_EQ(r.header("User-Agent"), ("Quorvane/" + AppInfo::version() + " Linux").toUtf8());
        EXPECT_EQ(r.header("X-Platform"), QByteArray("Linux"));
        EXPECT_EQ(r.header("X-App-Version"), AppInfo::shortVersion().toUtf8());
        // The fake service trims trailing blanks, so "Bearer " arrives as "Bearer".
        EXPECT_EQ(r.header("Authorization"), c.authorization);
        EXPECT_EQ(r.header("X-Device-ID"), c.deviceID);
        for (const auto &[name, value] : c.extraHeaders) {
            EXPECT_EQ(r.header(name), value) << name.constData();
        }
        if (c.extraHeaders.isEmpty()) {
            EXPECT_FALSE(r.header("X-Preferred-Server"));
            EXPECT_FALSE(r.header("X-Protocol-Mode"));
        }
        // Rows with a body must declare JSON; rows without one must send neither a Content-Type
        // nor any bytes.
        if (c.expectedBody) {
            EXPECT_EQ(r.header("Content-Type"), QByteArray("application/json"));
            EXPECT_EQ(jsonObject(r.body), jsonObject(*c.expectedBody)) << r.body.constData();
        } else {
            EXPECT_FALSE(r.header("Content-Type"));
            EXPECT_TRUE(r.body.isEmpty());
        }
    }
}

TEST_F(URLSessionAPIClientTests, ConfigPreferenceHeadersAreSentOnlyWhenMeaningful)
{
    struct Case
    {
        std::optional<QString> server;
        std::optional<QString> mode;
        std::optional<QByteArray> serverHeader;
        std::optional<QByteArray> modeHeader;
    };
    // A 404 answer is enough, since only the request's headers are checked.
    service.respond("GET", "/api/v1/client/sing-box-config", {404, ""});
    for (const Case &c : {
             // Rows show the rules. Nothing or empty strings send no header. The mode "auto" in
             // any letter case sends no mode header. Any other mode, such as "Hy2", is sent
             // unchanged.
             Case{std::nullopt, std::nullopt, std::nullopt, std::nullopt},
             Case{QString(""), QString(""), std::nullopt, std::nullopt},
             Case{QString("n"), QString("auto"), QByteArray("n"), std::nullopt},
             Case{std::nullopt, QString("AuTo"), std::nullopt, std::nullopt},
             Case{std::nullopt, QString("Hy2"), std::nullopt, QByteArray("Hy2")},
         }) {
        service.clearRequests();
        // The call's outcome is ignored; only the request it sent matters.
        runTask(client.fetchSingBoxConfig("t", "d", c.server, c.mode));
        const auto r = service.lastRequest();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->header("X-Preferred-Server"), c.serverHeader);
        EXPECT_EQ(r->header("X-Protocol-Mode"), c.modeHeader);
    }
}

TEST_F(URLSessionAPIClientTests, StatusesMapToErrors)
{
    struct Case
    {
        int status;
        QByteArray body;
        APIError expected;
    };
    // Two bytes that are not valid UTF-8, which leave the message empty.
    const QByteArray notUtf8("\xff\xfe", 2);
    // For 400 and 418 a non-empty string "error" field becomes the message. An empty or non-string
    // field, other JSON or plain text keeps the whole body. 401, 403, 404, 426 and 429 have their
    // own errors whatever the body. The 503 and 500 rows keep the whole body or nothing.
    const std::vector<Case> cases{
        {400, R"({"error":"code_full"})", APIError::server(400, "code_full")},
        {400, R"({"error":""})", APIError::server(400, R"({"error":""})")},
        {400, R"({"error":5})", APIError::server(400, R"({"error":5})")},
        {400, R"({"detail":"x"})", APIError::server(400, R"({"detail":"x"})")},
        {400, "Bad Request", APIError::server(400, "Bad Request")},
        {400, "", APIError::server(400, "")},
        {400, notUtf8, APIError::server(400, std::nullopt)},
        {401, R"({"error":"token_expired"})", APIError::unauthorized()},
        {403, "", APIError::forbidden()},
        {404, "", APIError::notFound()},
        {426, "", APIError::clientUpgradeRequired()},
        {429, "", APIError::rateLimited()},
        {503, R"({"error":"maintenance"})", APIError::server(503, R"({"error":"maintenance"})")},
        {500, notUtf8, APIError::server(500, std::nullopt)},
        {304, "", APIError::server(304, "")},
        {418, R"({"error":"teapot"})", APIError::server(418, "teapot")},
        {409, "", APIError::server(409, "")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        // Every answer is declared text/plain, so the error field is read whatever type the answer
        // claims.
        service.respond("GET", "/api/v1/servers", {c.status, c.body, "text/plain"});
        const auto error = apiErrorOf(runTask(client.fetchServers("t", "d")));
        ASSERT_TRUE(error);
        EXPECT_EQ(*error, c.expected) << error->description().toStdString();
    }
}

TEST_F(URLSessionAPIClientTests, NothingIsRetried)
{
    // One rejected call, then the same call again once the caller has refreshed its token.
    service.enqueue("GET", "/api/v1/servers", {401, R"({"error":"expired"})"});
    // enqueue gives one answer before the standing respond answer, so the first call sees the 401
    // and any later call sees the 200.
    service.respond("GET", "/api/v1/servers", {200, R"({"servers":[]})"});
    EXPECT_EQ(apiErrorOf(runTask(client.fetchServers("old", "d"))), APIError::unauthorized());
    // One request for the rejected call: the client does not refresh or retry by itself.
    EXPECT_EQ(service.requests().size(), 1);
    const auto second = runTask(client.fetchServers("new", "d"));
    EXPECT_FALSE(second.error);
    ASSERT_EQ(service.requests().size(), 2);
    // The second call carries the caller's new token.
    EXPECT_EQ(service.requests()[1].header("Authorization"), QByteArray("Bearer new"));
}

TEST_F(URLSessionAPIClientTests, UndecodableAnswersAreDecodingErrors)
{
    // Strict JSON too: trailing text, an invalid escape, a raw control character, a malformed number.
    for (const QByteArray &body :
         {QByteArray(R"({"servers":[{"id":"a"}]})"), QByteArray("[]"), QByteArray("nope"), QByteArray(""),
          QByteArray(R"({"servers":[]} trailing)"), QByteArray(R"({"servers":[],"x":"\q"})"),
          QByteArray("{\"servers\":[],\"x\":\"\x01\"}"), QByteArray(R"({"servers":[],"x":01})")}) {
        // The bodies are missing required fields, an array, non-JSON, empty, and four strict-JSON
        // breaches. All must fail as decoding errors, not succeed or fail as transport errors.
        service.respond("GET", "/api/v1/servers", {200, body});
        const auto error = apiErrorOf(runTask(client.fetchServers("t", "d")));
        ASSERT_TRUE(error) << body.constData();
        EXPECT_EQ(error->kind(), APIError::Kind::decoding) << body.constData();
    }
    service.respond("GET", "/api/v1/subscription/status",
                    {200,
                     R"({"active":true,"expires_at":"2025-01-01","traffic_used_bytes":0,)"
                     R"("traffic_limit_bytes":0,"plan_name":"p","device_limit":1,"registered_devices":1})"});
    const auto error = apiErrorOf(runTask(client.fetchSubscriptionStatus("t", "d")));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), APIError::Kind::decoding);
    // A date without a time part is refused, and the detail names the exact text.
    EXPECT_TRUE(error->detail().contains("invalid ISO8601 date: 2025-01-01"));
}

TEST_F(URLSessionAPIClientTests, RefusedConnectionIsATransportFailureWithOnlyTheRequestLogged)
{
    // Nothing listens any more.
    const QUrl base = service.baseURL();
    // The URL is taken before stopping, so the new client aims at a port where nothing listens any
    // more.
    service.stop();
    URLSessionAPIClient refused(base, &manager, clock);
    EXPECT_EQ(apiErrorOf(runTask(refused.fetchServers("t", "d"))),
              APIError::transport(QNetworkReply::ConnectionRefusedError));
    // No answer ever came, so only the request line is logged. A GET has no body line.
    EXPECT_EQ(g_apiLines, QStringList{"→ GET /api/v1/servers"});
}

TEST_F(URLSessionAPIClientTests, AnAnswerCutOffMidWayIsATransportFailureNotOffline)
{
    service.respond("GET", "/api/v1/servers", {200, QByteArray(64, 'x'), "application/json", false, true});
    const auto error = apiErrorOf(runTask(client.fetchServers("t", "d")));
    ASSERT_TRUE(error);
    // The mapping test at the end shows a dropped connection counts as offline only when the
    // system has no network. Here it does, so this stays a transport error.
    EXPECT_EQ(*error, APIError::transport(QNetworkReply::RemoteHostClosedError))
        << error->description().toStdString();
}

Service::Response redirectTo(int status, const QByteArray &location)
{
    // A redirect is an empty text answer whose only extra header is Location.
    return {status, "", "text/plain", false, false, {{"Location", location}}};
}

TEST_F(URLSessionAPIClientTests, RedirectsToAnotherOriginAreRefusedBeforeAnythingReachesIt)
{
    // A second running service gives a distinct origin that must never receive anything.
    Service other;
    ASSERT_NE(other.start(), 0);
    const QByteArray otherBase = other.baseURL().toString().toUtf8();
    // Same port, but named localhost instead of the base's own host, so it counts as another
    // origin by name.
    const QByteArray sameHostOtherName = "http://localhost:" + QByteArray::number(port) + "/api/v1/";
    struct Case
    {
        QByteArray method;
        QString path;
        int status;
        QByteArray location;
    };
    // The POST rows would carry the password on; 307 and 308 keep the body. The last row changes
    // only the scheme to https.
    const Case cases[] = {
        {"POST", "auth/login", 307, otherBase + "auth/login"},
        {"POST", "auth/login", 308, otherBase + "auth/login"},
        {"POST", "auth/login", 302, otherBase + "auth/login"},
        {"GET", "client/sing-box-config", 302, otherBase + "client/sing-box-config"},
        {"GET", "client/sing-box-config", 301, sameHostOtherName + "client/sing-box-config"},
        {"GET", "client/sing-box-config", 307, "https://127.0.0.1:" + QByteArray::number(port) + "/x"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.location.toStdString());
        service.clearRequests();
        service.respond(c.method, "/api/v1/" + c.path, redirectTo(c.status, c.location));
        const auto error = c.method == "POST"
                               ? apiErrorOf(runTask(client.login("a@b.c", "PW-SECRET", kDevice)))
                               : apiErrorOf(runTask(client.fetchSingBoxConfig("TOKEN", "d", {}, {})));
        // A refused redirect becomes a server error carrying the redirect status and no message.
        EXPECT_EQ(error, APIError::server(c.status, std::nullopt));
        EXPECT_TRUE(other.requests().isEmpty());
        // The refused redirect did not come back to this origin under another name either.
        EXPECT_EQ(service.requests().size(), 1);
    }
}

// Qt gives up on a loop with no error and a status of 100, which read "server error (100): .".
TEST_F(URLSessionAPIClientTests, ARedirectLoopWithinTheOriginIsTold)
{
    // The two paths point at each other, so following them never ends.
    service.respond("GET", "/api/v1/servers", redirectTo(302, "/api/v1/servers-a"));
    service.respond("GET", "/api/v1/servers-a", redirectTo(307, "/api/v1/servers"));
    // The loop is reported as TooManyRedirectsError rather than the status-100 reading.
    EXPECT_EQ(apiErrorOf(runTask(client.fetchServers("tok", "d"))),
              APIError::transport(QNetworkReply::TooManyRedirectsError));
}

TEST_F(URLSessionAPIClientTests, RedirectsWithinTheServiceOriginAreFollowed)
{
    service.respond("GET", "/api/v1/servers", redirectTo(302, "/api/v1/servers-moved"));
    service.respond("GET", "/api/v1/servers-moved", {200, R"({"servers":[]})"});
    EXPECT_FALSE(runTask(client.fetchServers("tok", "d")).error);
    ASSERT_EQ(service.requests().size(), 2);
    // The followed request carries the same bearer token as the first one.
    EXPECT_EQ(service.requests()[1].header("Authorization"), QByteArray("Bearer tok"));

    service.clearRequests();
    const QByteArray absolute = service.baseURL().toString().toUtf8() + "auth/login-moved";
    // A 307 to an absolute URL on the same origin is followed. The body is sent again byte for
    // byte.
    service.respond("POST", "/api/v1/auth/login", redirectTo(307, absolute));
    service.respond("POST", "/api/v1/auth/login-moved",
                    {200, R"({"access_token":"a","refresh_token":"r","expires_in":1,"user":{"id":"u"}})"});
    EXPECT_FALSE(runTask(client.login("a@b.c", "pw", kDevice)).error);
    ASSERT_EQ(service.requests().size(), 2);
    EXPECT_EQ(service.requests()[1].body, service.requests()[0].body);
}

// Characters that do not compress much: Qt refuses to inflate an answer that compresses too well before
// any ceiling of ours is reached.
QByteArray incompressible(qint64 size)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    QByteArray out(size, Qt::Uninitialized);
    // A fixed seed makes the same bytes on every run, so sizes and failures repeat.
    quint32 state = 12345;
    for (char &c : out) {
        state = state * 1664525u + 1013904223u;
        // The top byte of the state, modulo 64, picks one of the 64 characters.
        c = alphabet[(state >> 24) % 64];
    }
    return out;
}

TEST_F(URLSessionAPIClientTests, AnswersPastTheCeilingEndWithAClearError)
{
    const QByteArray head = R"({"servers":[],"pad":")";
    // The answer is exactly size bytes. The head is 21 bytes and the closing quote and brace are
    // 2, so padded(100) holds 77 filler bytes.
    const auto padded = [&](qint64 size) { return head + incompressible(size - head.size() - 2) + "\"}"; };
    // A type the fake does not compress, so that the bytes on the wire are the bytes counted.
    const QByteArray type = "application/octet-stream";
    // An answer of exactly maxAnswerBytes must still decode.
    service.respond("GET", "/api/v1/servers", {200, padded(URLSessionAPIClient::maxAnswerBytes), type});
    // The longer wait bound allows for moving the full answer over the local socket.
    const auto exact = runTask(client.fetchServers("t", "d"), std::chrono::seconds(60));
    EXPECT_FALSE(exact.error) << describeException(exact.error).toStdString();

    // One byte over, an endless 200 stream and an endless 500 stream all end with the same size
    // error. Error answers are counted against the ceiling too.
    const Service::Response tooLarge{200, padded(URLSessionAPIClient::maxAnswerBytes + 1), type};
    Service::Response endless{200, incompressible(64 * 1024), type};
    endless.endless = true;
    Service::Response endlessError{500, incompressible(64 * 1024), type};
    endlessError.endless = true;
    for (const Service::Response &answer : {tooLarge, endless, endlessError}) {
        SCOPED_TRACE(answer.status);
        service.respond("GET", "/api/v1/servers", answer);
        const auto outcome = runTask(client.fetchServers("t", "d"), std::chrono::seconds(60));
        ASSERT_TRUE(outcome.done());
        EXPECT_EQ(apiErrorOf(outcome), APIError::decoding("The answer is larger than 16777216 bytes."));
    }
}

TEST_F(URLSessionAPIClientTests, AnAnswerQtRefusesToInflateEndsAtOnce)
{
    // Qt stops inflating an answer that compresses too well and reports an error, yet never finishes the
    // reply: without our own end to it the call would wait for the time-out.
    Service::Response endless{200, QByteArray(64 * 1024, 'x')};
    endless.endless = true;
    service.respond("GET", "/api/v1/servers", endless);
    const auto outcome = runTask(client.fetchServers("t", "d"), std::chrono::seconds(30));
    ASSERT_TRUE(outcome.done());
    // The refused inflation surfaces as UnknownContentError and ends the call, not the time-out.
    EXPECT_EQ(apiErrorOf(outcome), APIError::transport(QNetworkReply::UnknownContentError));
}

TEST_F(URLSessionAPIClientTests, TimeOutAfterSixtySecondsOnTheClock)
{
    // The fourth flag makes the fake hold the request without answering, so only the time-out can
    // end the call.
    service.respond("GET", "/api/v1/servers", {200, "{}", "application/json", true});
    const auto outcome = track(client.fetchServers("t", "d"));
    // Waiting in real time until the fake holds the request makes sure the call's timer is armed
    // before the clock moves.
    ASSERT_TRUE(waitUntil([&] { return service.heldCount() == 1; }));
    // At 59 virtual seconds the call must still be waiting.
    clock.advance(std::chrono::seconds(59));
    VirtualClock::drain();
    EXPECT_FALSE(outcome->done());
    clock.advance(std::chrono::seconds(1));
    // The 60th second fires the timer. The abort then runs through the network stack, so this
    // waits in real time rather than draining.
    ASSERT_TRUE(waitUntil([&] { return outcome->done(); }));
    EXPECT_EQ(apiErrorOf(*outcome), APIError::timeout());
}

TEST_F(URLSessionAPIClientTests, CancellingTheCallerAbortsTheRequest)
{
    service.respond("GET", "/api/v1/servers", {200, "{}", "application/json", true});
    std::stop_source stop;
    const auto outcome = track(client.fetchServers("t", "d", stop.get_token()));
    ASSERT_TRUE(waitUntil([&] { return service.heldCount() == 1; }));
    stop.request_stop();
    ASSERT_TRUE(waitUntil([&] { return outcome->done(); }));
    EXPECT_TRUE(outcome->threw<CancellationError>());
    // The aborted request left no timer behind.
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST_F(URLSessionAPIClientTests, ACallWhoseClientGoesAwayEndsInsteadOfWaitingForever)
{
    // Without a manager of its own to use, the client makes one, and takes its requests down with it.
    service.respond("GET", "/api/v1/servers", {200, R"({"servers":[]})", "application/json", true});
    // A null manager makes the client create and own one.
    auto owning = std::make_unique<URLSessionAPIClient>(service.baseURL(), nullptr, clock);
    const auto outcome = track(owning->fetchServers("t", "d"));
    ASSERT_TRUE(waitUntil([&] { return service.heldCount() == 1; }));
    // Destroying the client while its request is held must end the call.
    owning.reset();
    // Letting the fake end its hold keeps the service from waiting on a connection no one reads.
    service.release();
    ASSERT_TRUE(waitUntil([&] { return outcome->done(); }, std::chrono::seconds(2)));
    // Teardown shows as a cancelled operation, and no timer outlives the client.
    EXPECT_EQ(apiErrorOf(*outcome), APIError::transport(QNetworkReply::OperationCanceledError));
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST_F(URLSessionAPIClientTests, UnresolvableBaseIsInvalidURLAndLogsNothing)
{
    // An empty string, text that is not a URL and an unclosed IPv6 bracket all fail before any
    // request is built.
    for (const QString &base : {QString(""), QString("not a url"), QString("http://[::1")}) {
        URLSessionAPIClient broken{QUrl(base), &manager, clock};
        EXPECT_EQ(apiErrorOf(runTask(broken.fetchServers("t", "d"))), APIError::invalidURL())
            << base.toStdString();
    }
    // Nothing is logged, since the failure comes before the request line.
    EXPECT_TRUE(g_apiLines.isEmpty()) << g_apiLines.join('\n').toStdString();
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(URLSessionAPIClientTests, AnswerWithoutHttpStatusIsMalformed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath("servers"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"servers":[]})");
    file.close();
    // A file URL to a temporary directory returns the file's JSON with no HTTP status at all.
    URLSessionAPIClient local{QUrl::fromLocalFile(dir.path() + "/"), &manager, clock};
    EXPECT_EQ(apiErrorOf(runTask(local.fetchServers("t", "d"))), APIError::malformedResponse());
    // Only the request line is logged; an answer without a status gets no answer line.
    EXPECT_EQ(g_apiLines.size(), 1);
}

TEST_F(URLSessionAPIClientTests, DebugLogShowsPathsStatusesAndCappedBodies)
{
    service.respond("POST", "/api/v1/auth/login", {400, R"({"error":"bad_password"})"});
    const auto error = apiErrorOf(runTask(client.login("a@b.c", "hunter2", kDevice)));
    EXPECT_EQ(error, APIError::server(400, "bad_password"));
    // Four lines: request, request body, answer status, answer body.
    ASSERT_EQ(g_apiLines.size(), 4) << g_apiLines.join('\n').toStdString();
    EXPECT_EQ(g_apiLines[0], "→ POST /api/v1/auth/login");
    EXPECT_TRUE(g_apiLines[1].startsWith("  body: "));
    // The password is kept out of the logged request body.
    EXPECT_FALSE(g_apiLines[1].contains("hunter2")) << g_apiLines[1].toStdString();
    EXPECT_EQ(g_apiLines[2], "← 400 /api/v1/auth/login");
    EXPECT_TRUE(g_apiLines[3].contains("bad_password"));

    // 8192 bytes are logged, 8193 only counted.
    const QByteArray head = R"({"error":")";
    const QByteArray tail = R"("})";
    for (const int size : {8192, 8193}) {
        g_apiLines.clear();
        const QByteArray body = head + QByteArray(size - head.size() - tail.size(), 'e') + tail;
        service.respond("GET", "/api/v1/servers", {418, body});
        runTask(client.fetchServers("t", "d"));
        // A GET logs no request body, so three lines: request, status and answer body.
        ASSERT_EQ(g_apiLines.size(), 3);
        if (size == 8192) {
            EXPECT_TRUE(g_apiLines[2].contains("eeee"));
        } else {
            EXPECT_EQ(g_apiLines[2], "  body: <8193 bytes omitted: over debug log cap>");
        }
    }

    // The engine configuration is never logged; an empty body writes no body line.
    g_apiLines.clear();
    service.respond("GET", "/api/v1/client/sing-box-config", {200, R"({"config":{"password":"p"}})"});
    runTask(client.fetchSingBoxConfig("t", "d", std::nullopt, std::nullopt));
    // The configuration answer is 27 bytes. Only that count is logged, even for a small body.
    EXPECT_EQ(g_apiLines,
              (QStringList{"→ GET /api/v1/client/sing-box-config", "← 200 /api/v1/client/sing-box-config",
                           "  body: <27 bytes omitted: config payload>"}));
    g_apiLines.clear();
    service.respond("GET", "/api/v1/client/sing-box-config", {500, ""});
    runTask(client.fetchSingBoxConfig("t", "d", std::nullopt, std::nullopt));
    // An empty answer writes no body line at all.
    EXPECT_EQ(g_apiLines,
              (QStringList{"→ GET /api/v1/client/sing-box-config", "← 500 /api/v1/client/sing-box-config"}));
}

TEST_F(URLSessionAPIClientTests, TokensAndPasswordsNeverReachTheDebugLog)
{
    const QByteArray answer =
        R"({"access_token":"AT-SECRET","refresh_token":"RT-SECRET","expires_in":3600,"user":{"id":"u"}})";
    service.respond("POST", "/api/v1/auth/login", {200, answer});
    service.respond("POST", "/api/v1/auth/refresh", {200, answer});
    service.respond("POST", "/api/v1/devices/register",
                    {200, R"({"device_limit":3,"registered_devices":1})"});
    EXPECT_FALSE(runTask(client.login("a@b.c", "PW-SECRET", kDevice)).error);
    EXPECT_FALSE(runTask(client.refreshToken("OLD-RT-SECRET", "d")).error);
    EXPECT_FALSE(runTask(client.registerDevice(kDevice, "BEARER-SECRET")).error);

    // Request and answer lines with their bodies, for each of the three calls.
    EXPECT_EQ(g_apiLines.size(), 12) << g_apiLines.join('\n').toStdString();
    for (const QString &line : g_apiLines) {
        EXPECT_FALSE(line.contains("SECRET")) << line.toStdString();
    }
}

TEST(URLSessionAPIClientTlsTests, TrustsOnlyTheAuthorityItIsGiven)
{
    const TestCertificates certificates = TestCertificates::generate();
    FakeSubscriptionService service(certificates.serverCertificatePem, certificates.serverKeyPem);
    ASSERT_NE(service.start(), 0);
    service.respond("GET", "/api/v1/servers", {200, R"({"servers":[]})"});
    QNetworkAccessManager manager;
    // A manager of its own keeps the untrusting client from sharing the trusting client's
    // connections.
    QNetworkAccessManager otherManager;

    QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
    // Only the generated authority is trusted, which is what lets the service's certificate pass.
    trusting.setCaCertificates(QSslCertificate::fromData(certificates.authorityPem));
    URLSessionAPIClient client(service.baseURL(), &manager, Clock::system(), trusting);
    const auto ok = runTask(client.fetchServers("t", "d"));
    EXPECT_FALSE(ok.error) << (ok.error ? describeException(ok.error).toStdString() : "");
    EXPECT_EQ(service.requests().size(), 1);

    // A certificate that is not trusted says the secure connection failed, not "network hiccup".
    URLSessionAPIClient untrusting(service.baseURL(), &otherManager);
    const auto refused = runTask(untrusting.fetchServers("t", "d"));
    EXPECT_EQ(apiErrorOf(refused), APIError::transport(QNetworkReply::SslHandshakeFailedError));
    // The count stays at 1: the refused handshake sent no request to the service.
    EXPECT_EQ(service.requests().size(), 1);
}

TEST(APIResponseRulesTests, TransportCodesTellTimeOutOfflineAndOtherFailuresApart)
{
    using R = QNetworkReply;
    // The second argument marks the abort as the client's own time-out; the third tells whether
    // the system has network.
    EXPECT_EQ(APIResponseRules::mapTransport(R::OperationCanceledError, true, true), APIError::timeout());
    EXPECT_EQ(APIResponseRules::mapTransport(R::TimeoutError, false, true), APIError::timeout());
    for (const auto code :
         {R::NetworkSessionFailedError, R::TemporaryNetworkFailureError, R::UnknownNetworkError}) {
        // These three mean offline even while the system reports a network.
        EXPECT_EQ(APIResponseRules::mapTransport(code, false, true), APIError::offline()) << code;
    }
    // An unknown host or a dropped connection is offline only when the system has no network.
    for (const auto code : {R::HostNotFoundError, R::RemoteHostClosedError}) {
        EXPECT_EQ(APIResponseRules::mapTransport(code, false, false), APIError::offline()) << code;
        EXPECT_EQ(APIResponseRules::mapTransport(code, false, true), APIError::transport(code)) << code;
    }
    // Qt reports every refused certificate (untrusted, expired, another host's) and a refused protocol
    // version alike.
    EXPECT_EQ(APIResponseRules::mapTransport(R::SslHandshakeFailedError, false, true),
              APIError::transport(R::SslHandshakeFailedError));
    // An abort that was neither our time-out nor the caller's cancellation stays a transport failure.
    EXPECT_EQ(APIResponseRules::mapTransport(R::OperationCanceledError, false, true),
              APIError::transport(R::OperationCanceledError));
}
