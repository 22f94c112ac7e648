#include "Core/Security/SecretRedactor.h"

#include "Core/Security/HeldSecrets.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(SecretRedactorTest, StringRedactionTable)
{
    struct Case
    {
        const char *input;
        const char *expected;
    };
    const Case cases[] = {
        {"Authorization: Bearer eyJ.abc-DEF_1", "Authorization: Bearer REDACTED"},
        {"Bearer \t  tok123 next", "Bearer REDACTED next"},
        // A token with the rarer characters of its grammar is hidden whole, not cut short at the first one.
        {"Authorization: Bearer ab~c+d/e==, next", "Authorization: Bearer REDACTED, next"},
        // The scheme name is caseless.
        {"authorization: bearer eyJ.abc", "authorization: Bearer REDACTED"},
        {"AUTHORIZATION: BEARER eyJ.abc", "AUTHORIZATION: Bearer REDACTED"},
        {"bEaReR tok", "Bearer REDACTED"},
        {"Authorization: Basic dXNlcjpwYXNz==", "Authorization: Basic REDACTED"},
        {"authorization: basic dXNlcjpwYXNz", "authorization: Basic REDACTED"},
        {"AUTHORIZATION: BASIC dXNlcjpwYXNz", "AUTHORIZATION: Basic REDACTED"},
        {"GET /v1/config?token=abc123&page=2 HTTP/1.1", "GET /v1/config?token=REDACTED&page=2 HTTP/1.1"},
        {"/x?a=1&refresh_token=r.t&subscription_key=sk k",
         "/x?a=1&refresh_token=REDACTED&subscription_key=REDACTED k"},
        {"/x?key=v&access_token=a", "/x?key=REDACTED&access_token=REDACTED"},
        // The name matches whole, in any letter case.
        {"/x?mytoken=abc&Token=def", "/x?mytoken=abc&Token=REDACTED"},
        {"device E621E1F8-C36C-495A-93FC-0C247A3E6E5F and e621e1f8-c36c-495a-93fc-0c247a3e6e5f",
         "device REDACTED and REDACTED"},
        {"abcE621E1F8-C36C-495A-93FC-0C247A3E6E5F", "abcE621E1F8-C36C-495A-93FC-0C247A3E6E5F"},
        {"Bearer E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "Bearer REDACTED"},
        {"nothing secret here", "nothing secret here"},
        {"", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SecretRedactor::redactString(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected))
            << c.input;
    }
}

// A service that echoes a request puts its JSON or form body into an error message, raw or quoted.
TEST(SecretRedactorTest, SecretMembersInsideFreeTextAreHidden)
{
    struct Case
    {
        const char *input;
        const char *expected;
    };
    const Case cases[] = {
        {R"(APIError.server(status: 500, message: "{"refresh_token":"r.t-1","device_id":"d"}"))",
         R"(APIError.server(status: 500, message: "{"refresh_token":"REDACTED","device_id":"d"}"))"},
        // JSON quoted inside JSON, and that again: the value ends at the quote of its own depth.
        {R"({"message":"{"Password" : "a\"b, c","n":1}"})",
         R"({"message":"{"Password" : "REDACTED","n":1}"})"},
        {R"(x "{"e":"{\"token\":\"t\\\"u\"}"}")", R"(x "{"e":"{\"token\":\"REDACTED\"}"}")"},
        // Any letter case, camel case and dashes; bare, object and array values are hidden whole.
        {R"({"AccessToken":"a","REFRESH-TOKEN":"b","pin":1234,"secret":{"x":"}"},"key":["k"]})",
         R"({"AccessToken":"REDACTED","REFRESH-TOKEN":"REDACTED","pin":REDACTED,"secret":REDACTED,"key":REDACTED})"},
        // Form text and a name followed by a quoted value.
        {"grant_type=password&username=ann&PASSWORD=p%40ss w&client_secret=cs",
         "grant_type=password&username=ann&PASSWORD=REDACTED w&client_secret=REDACTED"},
        {R"(sent token: "tk" then token: expired)", R"(sent token: "REDACTED" then token: expired)"},
        // A value left open is hidden to the end.
        {R"(cut {"password":"hunter2 and more)", R"(cut {"password":"REDACTED)"},
        {R"({"password":{"a":[1,{"b":"]"})", R"({"password":REDACTED)"},
        // Names that are not secrets, and secret words that are not names, stay.
        {R"({"email":"a@b.c","tokens":2,"note":"the token: expired"})",
         R"({"email":"a@b.c","tokens":2,"note":"the token: expired"})"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SecretRedactor::redactString(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected))
            << c.input;
    }
}

// Credentials after their scheme, names whose last word is a secret, URL user information, and bare values
// to the end of their field rather than to the first quote or punctuation they hold.
TEST(SecretRedactorTest, RulesByNameTable)
{
    struct Case
    {
        const char *input;
        const char *expected;
    };
    const Case cases[] = {
        // Any scheme, not only bearer and basic; a value of one word is the credentials.
        {"Authorization: Token abc123", "Authorization: Token REDACTED"},
        {"proxy-authorization: Digest u1:p2, next", "proxy-authorization: Digest REDACTED, next"},
        {"sent authorization=Token abc123", "sent authorization=Token REDACTED"},
        {"sent authorization=abc123, once", "sent authorization=REDACTED, once"},
        // A first word that names no scheme may be the credential itself.
        {"authorization=abc123 once", "authorization=REDACTED once"},
        {"Authorization: secretword trailing", "Authorization: REDACTED trailing"},
        // The last word decides, after "_", "-" or a capital.
        {R"({"newPassword":"n1","currentPassword":"c1","passphrase":"p1","APIKey":"k1"})",
         R"({"newPassword":"REDACTED","currentPassword":"REDACTED","passphrase":"REDACTED","APIKey":"REDACTED"})"},
        {"/x?secretKey=abc&secret_key=def&page=2", "/x?secretKey=REDACTED&secret_key=REDACTED&page=2"},
        {"X-Api-Key: k-123\nAccept: json", "X-Api-Key: REDACTED\nAccept: json"},
        {"headers {X-Api-Key: k-123, Accept: json}", "headers {X-Api-Key: REDACTED, Accept: json}"},
        {"monkey=banana turkey: x, {\"hockey\":\"puck\"}", "monkey=banana turkey: x, {\"hockey\":\"puck\"}"},
        // A header line's name may be one word; within a line such a word is prose.
        {"Token: abc\nthe token: expired", "Token: REDACTED\nthe token: expired"},
        // A bare value runs to its field's end: "&" in a query, "," ";" or a blank in free text, "," "}" "]"
        // in JSON.
        {R"(password=p"AAA)", "password=REDACTED"},
        {R"(password=p'A\A)B}, next; pin=q;r)", "password=REDACTED, next; pin=REDACTED;r"},
        {R"(/login?user=ann&password=p"A,B;C&next=1)", "/login?user=ann&password=REDACTED&next=1"},
        {R"({"pin": 12 34, "n": 1})", R"({"pin": REDACTED, "n": 1})"},
        // A member within a bare value is hidden with it.
        {R"(password=x{"refresh_token":"a b"})", R"(password=REDACTED"})"},
        // User information in a URL, a password holding "@" included.
        {"https://user:pw@host/p ftp://anon@h.example https://u:p@ss@host?q=a@b",
         "https://REDACTED@host/p ftp://REDACTED@h.example https://REDACTED@host?q=a@b"},
        {R"({"url":"https://host/path?email=a@b.c","to":"x@y.z"})",
         R"({"url":"https://host/path?email=a@b.c","to":"x@y.z"})"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SecretRedactor::redactString(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected))
            << c.input;
    }
}

// A value the client holds is hidden wherever it stands, before the rules by name could cut it apart.
TEST(SecretRedactorTest, HeldSecretsAreHiddenInFreeTextAndInJsonBodies)
{
    const HeldSecret held(QStringLiteral("REFRESH-8Ry\"x"));
    EXPECT_EQ(SecretRedactor::redactString(R"(invalid refresh_token REFRESH-8Ry"x, password=REFRESH-8Ry"x)"),
              "invalid refresh_token REDACTED, password=REDACTED");
    EXPECT_EQ(SecretRedactor::redactJSON(R"({"error":"invalid refresh_token REFRESH-8Ry\"x"})"),
              "{\n    \"error\": \"invalid refresh_token REDACTED\"\n}");
}

TEST(SecretRedactorTest, JsonSecretsAreReplacedAtAnyDepthByMemberNameOnly)
{
    const QByteArray body = R"({"user":{"profile":{"Password":"hunter2","name":"ann"}},
        "token":{"value":"abc","exp":1},"items":[{"psk":"x","n":1},[],"Bearer abc.def"],"note":"Bearer abc.def"})";
    const QString expected = R"({
    "items": [
        {
            "n": 1,
            "psk": "REDACTED"
        },
        [
        ],
        "Bearer abc.def"
    ],
    "note": "Bearer abc.def",
    "token": "REDACTED",
    "user": {
        "profile": {
            "Password": "REDACTED",
            "name": "ann"
        }
    }
})";
    EXPECT_EQ(SecretRedactor::redactJSON(body), expected);
    EXPECT_EQ(SecretRedactor::redactJSON(R"([{"API_KEY":null}])"),
              "[\n    {\n        \"API_KEY\": \"REDACTED\"\n    }\n]");
    // Camel case too, and a text member that holds an echoed request.
    EXPECT_EQ(
        SecretRedactor::redactJSON(R"({"refreshToken":"r","error":"{\"password\":\"p\"}"})"),
        "{\n    \"error\": \"{\\\"password\\\":\\\"REDACTED\\\"}\",\n    \"refreshToken\": \"REDACTED\"\n}");
}

TEST(SecretRedactorTest, TextWithALoneSurrogateIsStillRedacted)
{
    // One invalid character used to make the matcher refuse the whole line, which then passed unredacted.
    const QChar high(0xD800);
    const QChar low(0xDC00);
    const QString pair = QString(high) + low;
    struct Case
    {
        QString input;
        QString expected;
    };
    const Case cases[] = {
        {QString(high) + " Bearer abc ?token=x",
         QString(QChar::ReplacementCharacter) + " Bearer REDACTED ?token=REDACTED"},
        {"Bearer abc " + QString(low), "Bearer REDACTED " + QString(QChar::ReplacementCharacter)},
        {QString(low) + QString(high) + " E621E1F8-C36C-495A-93FC-0C247A3E6E5F",
         QString(QChar::ReplacementCharacter) + QChar::ReplacementCharacter + " REDACTED"},
        // A proper pair stays as it is.
        {pair + " Bearer abc", pair + " Bearer REDACTED"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SecretRedactor::redactString(c.input), c.expected);
    }
}

TEST(SecretRedactorTest, BodiesThatCannotBeShownGiveMarkers)
{
    struct Case
    {
        QByteArray body;
        const char *expected;
    };
    const Case cases[] = {
        {"", "<empty>"},
        {"not json", "<non-json bytes>"},
        {R"({"token":"abc"} trailing)", "<non-json bytes>"},
        {"{\"a\":\"\xff\xfe\"}", "<non-json bytes>"},
        // A bare scalar is never echoed: a raw token body must not reach the log.
        {R"("eyJhbGciOiJIUzI1NiJ9.payload.sig")", "<unrepresentable>"},
        {"42", "<unrepresentable>"},
        {"true", "<unrepresentable>"},
        {"null", "<unrepresentable>"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SecretRedactor::redactJSON(c.body), c.expected) << c.body.toStdString();
    }
}

TEST(SecretRedactorTest, CallableFromSeveralThreadsAtOnce)
{
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&wrong] {
            for (int i = 0; i < 200; ++i) {
                if (SecretRedactor::redactString("Bearer abc ?token=x") !=
                        "Bearer REDACTED ?token=REDACTED" ||
                    SecretRedactor::redactJSON(R"({"pin":1})") != "{\n    \"pin\": \"REDACTED\"\n}") {
                    ++wrong;
                }
            }
        });
    }
    for (auto &thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
