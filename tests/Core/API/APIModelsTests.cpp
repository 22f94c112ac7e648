/*
 * Checks the JSON decoding of the API's response records and the encoding of its requests. decode
 * parses a literal into an object and turns a Json::JsonError from fromJson into nullopt, so a
 * failed decode reads as an empty optional. The tests cover which members default when absent or
 * null, and which mismatches fail a whole record or list. They also cover how the config is kept
 * as JSON text, how dates and wide integers are read, and raw-value round trips of the enums.
 */
#include "Core/API/APIModels.h"
#include "Core/API/JSONValue.h"
#include "Core/Utilities/Json.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

#include <functional>

namespace {

// A literal that is not an object is recorded as a test failure but still yields an empty object,
// so decoding then fails on the missing members.
QJsonObject object(const char *json)
{
    const auto parsed = Json::parseObject(QByteArray(json));
    EXPECT_TRUE(parsed.has_value()) << json;
    return parsed.value_or(QJsonObject());
}

// Only JsonError is caught; any other exception escapes and fails the test.
template <typename T>
std::optional<T> decode(const char *json)
{
    try {
        return T::fromJson(object(json));
    } catch (const Json::JsonError &) {
        return std::nullopt;
    }
}

// %1 sits before the closing brace, so extra members are spliced in after port; an empty extra
// gives the smallest valid server.
const char *const kServer = R"({"id":"a","name":"n","protocol":"trojan","host":"h","port":443%1})";

QByteArray server(const char *extra)
{
    // The result goes through Latin-1, so the extras passed in are plain ASCII.
    return QString::fromLatin1(kServer).arg(QLatin1String(extra)).toLatin1();
}

} // namespace

TEST(APIModelsTests, ServerSummaryDefaultsAndStrictness)
{
    // An absent or explicitly null sort_order, health_status or region gives the defaults 0,
    // unknown and empty.
    for (const char *extra : {"", R"(,"sort_order":null,"health_status":null,"region":null)"}) {
        const auto s = decode<ServerSummary>(server(extra).constData());
        ASSERT_TRUE(s) << extra;
        EXPECT_EQ(s->sortOrder, 0);
        EXPECT_EQ(s->healthStatus, ServerHealthStatus::unknown);
        EXPECT_FALSE(s->region);
        EXPECT_FALSE(s->cpuPct);
    }
    // Unknown members such as extra are ignored, and an integer mem_pct of 41 decodes as 41.0.
    const auto full = decode<ServerSummary>(
        server(
            R"(,"region":"sg","sort_order":2,"health_status":"down","cpu_pct":22.5,"mem_pct":41,"extra":1)")
            .constData());
    ASSERT_TRUE(full);
    EXPECT_EQ(*full,
              (ServerSummary{"a", "n", "sg", "trojan", "h", 443, 2, ServerHealthStatus::down, 22.5, 41.0}));

    // One bad entry fails the whole list.
    struct Case
    {
        const char *entry;
        const char *why;
    };
    for (const Case &c : {
             Case{R"({"id":"a","name":"n","protocol":"x","host":"h","port":1,"health_status":"degraded"})",
                  "health"},
             Case{R"({"id":"a","name":"n","protocol":"x","host":"h","port":1,"health_status":"Fast"})",
                  "case"},
             Case{R"({"id":"a","name":"n","protocolKind":"x","host":"h","port":1})", "member name"},
             Case{R"({"id":"a","name":"n","protocol":"x","host":"h","port":1.5})", "fraction"},
             Case{R"({"id":"a","name":"n","protocol":"x","host":"h","port":"443"})", "string port"},
             Case{R"("a")", "not an object"},
         }) {
        // Each bad entry follows a good one, so the list fails on its second element.
        const QByteArray list = QByteArray(R"({"servers":[)") + server("") + "," + c.entry + "]}";
        EXPECT_FALSE(decode<ServerListResponse>(list.constData())) << c.why;
    }
    const auto empty = decode<ServerListResponse>(R"({"servers":[],"recommended":"x"})");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->servers.isEmpty());
    EXPECT_EQ(empty->recommended, QStringLiteral("x"));
    // servers is required, though an empty array is accepted.
    EXPECT_FALSE(decode<ServerListResponse>(R"({"recommended":"x"})"));
}

TEST(APIModelsTests, ConfigIsCarriedAsJsonText)
{
    // Members every config response needs; withConfig appends config last and closes the brace.
    const char *head =
        R"({"profile_id":"p","config_version":7,"expires_at":"2025-01-01T00:00:00Z",)"
        R"("recommended_protocol":"auto","min_client_version":"0.1.0","sing_box_version":"1.13")";
    auto withConfig = [&](const char *config) {
        return decode<VPNConfigResponse>((QByteArray(head) + config + "}").constData());
    };
    for (const char *none : {"", R"(,"config":null)"}) {
        const auto r = withConfig(none);
        ASSERT_TRUE(r);
        // A missing or null config is carried as the text {}.
        EXPECT_EQ(r->rawConfigJSON, QByteArray("{}"));
        EXPECT_EQ(r->profileID, QStringLiteral("p"));
        EXPECT_EQ(r->configVersion, 7);
    }

    const auto r = withConfig(
        R"(,"config":{"server_port":443,"tolerance":50.5,"enabled":true,"big":10000000000000000000,)"
        R"("list":[1,"a",null,{"x":-2}]})");
    ASSERT_TRUE(r);
    const auto config = Json::parseObject(r->rawConfigJSON);
    ASSERT_TRUE(config);
    EXPECT_EQ(JSONValue::fromJson(config->value("server_port")), JSONValue::integer(443));
    // The integer 443 stays integral in the stored text rather than being written as a fraction.
    EXPECT_FALSE(r->rawConfigJSON.contains("443.")) << r->rawConfigJSON.constData();
    EXPECT_EQ(config->value("tolerance").toDouble(), 50.5);
    EXPECT_EQ(config->value("enabled"), QJsonValue(true));
    // 10^19 is past the signed 64-bit range, so it is kept as a number rather than an integer.
    EXPECT_EQ(JSONValue::fromJson(config->value("big")).kind(), JSONValue::Kind::number);
    EXPECT_EQ(config->value("list").toArray().at(3).toObject().value("x").toInteger(), -2);

    const auto bare = withConfig(R"(,"config":"text")");
    ASSERT_TRUE(bare);
    // A config that is a string is kept as its JSON text, quotes included, rather than rejected.
    EXPECT_EQ(bare->rawConfigJSON, QByteArray(R"("text")"));
}

TEST(APIModelsTests, JSONValueEquality)
{
    // Integer and floating kinds differ even at equal value. Object member order does not matter,
    // but array order does.
    EXPECT_NE(JSONValue::integer(1), JSONValue::number(1.0));
    EXPECT_EQ(JSONValue::object({{"a", JSONValue::integer(1)}, {"b", JSONValue::null()}}),
              JSONValue::fromJson(object(R"({"b":null,"a":1})")));
    EXPECT_NE(JSONValue::array({JSONValue::integer(1), JSONValue::integer(2)}),
              JSONValue::array({JSONValue::integer(2), JSONValue::integer(1)}));
    EXPECT_EQ(JSONValue::boolean(true).encoded(), QByteArray("true"));
    EXPECT_EQ(JSONValue::null().encoded(), QByteArray("null"));
}

TEST(APIModelsTests, SubscriptionDatesAndWideIntegers)
{
    auto subscription = [](const char *expires, const char *active = "true") {
        // 107374182400 is 100 × 2^30, past 32 bits, so traffic_limit_bytes checks wide-integer
        // decoding.
        const QByteArray json = QByteArray(R"({"active":)") + active + R"(,"expires_at":)" + expires +
                                R"(,"traffic_used_bytes":0,"traffic_limit_bytes":107374182400,)"
                                R"("plan_name":"pro","device_limit":3,"registered_devices":1})";
        return decode<SubscriptionStatus>(json.constData());
    };
    const auto whole = subscription(R"("2025-01-01T00:00:00Z")");
    const auto fraction = subscription(R"("2025-01-01T00:00:00.123Z")");
    ASSERT_TRUE(whole);
    ASSERT_TRUE(fraction);
    EXPECT_EQ(whole->trafficLimitBytes, 107374182400LL);
    // Fractional seconds are kept: .123 adds exactly 123 ms.
    EXPECT_EQ(fraction->expiresAt - whole->expiresAt, std::chrono::milliseconds(123));
    // "Never expires" stays in the far future instead of wrapping round into the past.
    const auto never = subscription(R"("9999-12-31T23:59:59Z")");
    ASSERT_TRUE(never);
    EXPECT_GT(never->expiresAt, whole->expiresAt);
    // The expected value is that day's start plus 86399 seconds, its last second.
    EXPECT_EQ(never->expiresAt,
              std::chrono::sys_days(std::chrono::year(9999) / 12 / 31) + std::chrono::seconds(86399));
    // A trailing newline inside the string, a date without a time, a bare number and a non-boolean
    // active each fail.
    EXPECT_FALSE(subscription("\"2025-01-01T00:00:00Z\\n\""));
    EXPECT_FALSE(subscription(R"("2025-01-01")"));
    EXPECT_FALSE(subscription("1735689600"));
    EXPECT_FALSE(subscription(R"("2025-01-01T00:00:00Z")", "1"));

    try {
        SubscriptionStatus::fromJson(object(R"({"active":true,"expires_at":"2025-01-01"})"));
        FAIL();
    } catch (const Json::JsonError &e) {
        // The thrown error names the text it could not read.
        EXPECT_TRUE(e.description().contains("invalid ISO8601 date: 2025-01-01"))
            << e.description().toStdString();
    }
}

TEST(APIModelsTests, SmallRecords)
{
    // user may be null, but expires_in is required and a user object needs its id.
    const auto noUser =
        decode<AuthResponse>(R"({"access_token":"a","refresh_token":"r","expires_in":3600,"user":null})");
    ASSERT_TRUE(noUser);
    EXPECT_FALSE(noUser->user);
    const auto user =
        decode<AuthResponse>(R"({"access_token":"a","refresh_token":"r","expires_in":1,"user":{"id":"u"}})");
    ASSERT_TRUE(user);
    EXPECT_EQ(user->user, (AuthUser{"u", std::nullopt}));
    EXPECT_FALSE(decode<AuthResponse>(R"({"access_token":"a","refresh_token":"r"})"));
    EXPECT_FALSE(
        decode<AuthResponse>(R"({"access_token":"a","refresh_token":"r","expires_in":1,"user":{}})"));

    // device_allowed absent or null both decode to nullopt, while false is kept.
    EXPECT_EQ(
        decode<DeviceRegistrationResponse>(R"({"device_limit":3,"registered_devices":1})")->deviceAllowed,
        std::nullopt);
    EXPECT_EQ(decode<DeviceRegistrationResponse>(
                  R"({"device_limit":3,"registered_devices":1,"device_allowed":null})")
                  ->deviceAllowed,
              std::nullopt);
    EXPECT_EQ(decode<DeviceRegistrationResponse>(
                  R"({"device_limit":3,"registered_devices":3,"device_allowed":false})"),
              (DeviceRegistrationResponse{3, 3, false}));

    EXPECT_EQ(decode<BillingPortalResponse>(R"({"url":"https://billing.example/s/1"})")->url,
              QUrl("https://billing.example/s/1"));
    // An empty or malformed url fails the record rather than giving an empty QUrl.
    EXPECT_FALSE(decode<BillingPortalResponse>(R"({"url":""})"));
    EXPECT_FALSE(decode<BillingPortalResponse>(R"({"url":"http://exa mple.com/%zz"})"));

    const auto referral = decode<ReferralStatus>(
        R"({"signups":1,"converted":0,"dollars_per_side":5,"max_uses":10,"slots_remaining":9,)"
        R"("payout_credited_at":"2025-01-01T00:00:00Z"})");
    ASSERT_TRUE(referral);
    // An absent code decodes to nullopt while payout_credited_at is read as a date.
    EXPECT_FALSE(referral->code);
    EXPECT_TRUE(referral->payoutCreditedAt);

    EXPECT_EQ(decode<BugReportResponse>(R"({"ok":true})"), (BugReportResponse{true, std::nullopt}));
    EXPECT_EQ(decode<ReferralRedeemResponse>(R"({"ok":true,"credit_cents":500})"),
              (ReferralRedeemResponse{true, 500}));
}

TEST(APIModelsTests, RequestEncodingAndRawValues)
{
    const AuthRequest request{"e@x", "pw", std::nullopt, "D", "name", "Linux", "1.0"};
    const QJsonObject json = request.toJson();
    // The absent subscription key is left out rather than written as null, leaving six members.
    EXPECT_FALSE(json.contains("subscription_key"));
    EXPECT_EQ(json.value("email").toString(), "e@x");
    EXPECT_EQ(json.keys().size(), 6);

    const DeviceInfo device{"id", "name", "Linux", "Linux 6.1.0", "x86_64", "1.0"};
    // from copies each DeviceInfo field to its snake_case member, and the whole objects are
    // compared.
    EXPECT_EQ(
        DeviceRegistrationRequest::from(device).toJson(),
        object(R"({"device_id":"id","device_name":"name","platform":"Linux","os_version":"Linux 6.1.0",)"
               R"("arch":"x86_64","app_version":"1.0"})"));

    EXPECT_EQ(ReferralRedeemErrors::fromRawValue("invalid_code"), ReferralRedeemError::invalidCode);
    // Raw values match exactly, so other case or unknown text give nullopt.
    EXPECT_EQ(ReferralRedeemErrors::fromRawValue("INVALID_CODE"), std::nullopt);
    EXPECT_EQ(ReferralRedeemErrors::fromRawValue("other"), std::nullopt);
    // Each enum case survives rawValue followed by fromRawValue.
    for (const auto e : ReferralRedeemErrors::allCases) {
        EXPECT_EQ(ReferralRedeemErrors::fromRawValue(ReferralRedeemErrors::rawValue(e)), e);
    }
    for (const auto s : ServerHealthStatuses::allCases) {
        EXPECT_EQ(ServerHealthStatuses::fromRawValue(ServerHealthStatuses::rawValue(s)), s);
    }
}
