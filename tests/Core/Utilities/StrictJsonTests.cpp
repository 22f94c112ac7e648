// Every entry point for JSON from outside refuses what strict JSON refuses, and passes valid JSON on
// unchanged.

#include "Core/Config/ConfigNormalizer.h"
#include "Core/Config/ConfigValidationError.h"
#include "Core/Config/ConfigValidator.h"
#include "Core/Config/JsonParseError.h"
#include "Core/Security/SecretRedactor.h"
#include "Core/Utilities/Json.h"

#include <gtest/gtest.h>

namespace {

struct Malformed
{
    const char *what;
    QByteArray bytes;
};

// Each is an object but for one fault, so that every entry point would otherwise take it.
const Malformed kMalformed[] = {
    // Qt's parser turned "\q" into "q": a password with a stray backslash came out altered.
    {"invalid escape", R"({"password":"a\qb"})"},
    {"invalid unicode escape", R"({"a":"\u12G4"})"},
    {"raw tab in a string", "{\"a\":\"x\ty\"}"},
    {"raw control character", "{\"a\":\"x\x01y\"}"},
    {"raw line break", "{\"a\":\"x\ny\"}"},
    {"leading zero", R"({"a":01})"},
    {"no digit after the point", R"({"a":1.})"},
    {"no digit before the point", R"({"a":.5})"},
    {"bare minus", R"({"a":-})"},
    {"empty exponent", R"({"a":1e})"},
    {"plus sign", R"({"a":+1})"},
    {"hexadecimal", R"({"a":0x10})"},
    {"not a number", R"({"a":NaN})"},
    {"infinity", R"({"a":Infinity})"},
    {"invalid UTF-8", "{\"a\":\"\xc3\x28\"}"},
    {"overlong UTF-8", "{\"a\":\"\xc0\xaf\"}"},
    {"truncated UTF-8", "{\"a\":\"\xe2\x82\"}"},
    {"UTF-8 of a surrogate", "{\"a\":\"\xed\xa0\x80\"}"},
    {"invalid UTF-8 outside strings", "{\"a\":1}\xff"},
    {"trailing garbage", R"({"a":1} x)"},
    {"second document", R"({"a":1}{})"},
    {"trailing comma", R"({"a":1,})"},
    {"single quotes", R"({'a':1})"},
    {"comment", R"({"a":1 /* c */})"},
    {"unclosed", R"({"a":1)"},
    {"empty", ""},
    // Beside a number past 64 bits, which is itself valid, every other fault is still found.
    {"leading zero beside a big integer", R"({"a":100000000000000000000,"b":01})"},
    {"minus alone beside a big integer", R"({"a":-100000000000000000000,"b":-})"},
    {"invalid escape beside a big integer", R"({"a":100000000000000000000,"b":"\q"})"},
    {"trailing garbage after a big integer", R"({"a":100000000000000000000} x)"},
    {"big integers run together", R"({"a":100000000000000000000 100000000000000000000})"},
    {"big integer with a trailing point", R"({"a":100000000000000000000.})"},
};

TEST(StrictJsonTest, EveryEntryPointRefusesMalformedDocuments)
{
    for (const Malformed &m : kMalformed) {
        SCOPED_TRACE(m.what);
        QString error;
        EXPECT_TRUE(Json::parseDocument(m.bytes, &error).isNull());
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(Json::parseObject(m.bytes), std::nullopt);
        EXPECT_EQ(Json::parseValue(m.bytes), std::nullopt);
        EXPECT_THROW(ConfigNormalizer().normalize(m.bytes), JsonParseError);
        if (!m.bytes.isEmpty()) {
            try {
                ConfigValidator().validate(m.bytes);
                ADD_FAILURE() << "accepted";
            } catch (const ConfigValidationError &failure) {
                EXPECT_EQ(failure.kind(), ConfigValidationError::Kind::notValidJSON);
            }
            EXPECT_EQ(SecretRedactor::redactJSON(m.bytes), "<non-json bytes>");
        }
    }
}

TEST(StrictJsonTest, ValidDocumentsKeepTheirValues)
{
    const auto object =
        Json::parseObject(" \r\n\t{\"p\":\"a\\\\b\\\"c\\/\",\"u\":\"\\u00e9\\ud83d\\ude00\xe4\xb8\xad\","
                          "\"n\":-0.5e+1,\"z\":0,\"e\":1E2,\"l\":[],\"o\":{}} \n");
    ASSERT_TRUE(object);
    EXPECT_EQ(object->value("p").toString(), QStringLiteral("a\\b\"c/"));
    EXPECT_EQ(object->value("u").toString(), QStringLiteral("\u00e9\U0001F600\u4e2d"));
    EXPECT_EQ(object->value("n").toDouble(), -5.0);
    EXPECT_EQ(object->value("e").toDouble(), 100.0);
    // Bare scalars are whole documents too.
    EXPECT_EQ(Json::parseValue("\"x\""), QJsonValue("x"));
    EXPECT_EQ(Json::parseValue(" null "), QJsonValue(QJsonValue::Null));
}

// Numbers past 64 bits are valid JSON: one of them used to fail a whole answer or configuration, and the
// client's own output of a large double ("1.8446744073709552e19" written as "18446744073709552000") was
// refused by its own pipeline.
TEST(StrictJsonTest, NumbersBeyondSixtyFourBitsAreAccepted)
{
    const QByteArray document =
        R"({"a":100000000000000000000,"b":-100000000000000000000,)"
        R"("c":18446744073709552000,"d":1.8446744073709552e19,)"
        R"("e":123456789012345678901234567890.5E-3,"s":"100000000000000000000","l":[1e308]})";
    QString error;
    const QJsonDocument parsed = Json::parseDocument(document, &error);
    ASSERT_FALSE(parsed.isNull()) << error.toStdString();
    EXPECT_EQ(parsed.object().value("a").toDouble(), 1e20);
    EXPECT_EQ(parsed.object().value("b").toDouble(), -1e20);
    EXPECT_EQ(parsed.object().value("c").toDouble(), parsed.object().value("d").toDouble());
    EXPECT_EQ(parsed.object().value("s").toString(), "100000000000000000000");
    EXPECT_TRUE(Json::parseObject(document));
    EXPECT_TRUE(Json::parseValue("100000000000000000000"));
    EXPECT_NE(SecretRedactor::redactJSON(document), "<non-json bytes>");

    // The configuration pipeline: unchanged bytes come back as they came in; rewritten ones, with the
    // large double in Qt's own spelling, pass the pipeline again.
    const QByteArray config = R"({"outbounds":[{"type":"direct","tag":"d","n":100000000000000000000}],)"
                              R"("x":1.8446744073709552e19})";
    EXPECT_EQ(ConfigNormalizer().normalize(config), config);
    const QByteArray legacy = R"({"inbounds":[{"type":"tun"}],"outbounds":[{"type":"trojan","tag":"t"},)"
                              R"({"type":"dns","tag":"dns"}],"x":1.8446744073709552e19})";
    const QByteArray migrated = ConfigNormalizer().normalize(legacy);
    EXPECT_TRUE(migrated.contains("18446744073709552000")) << migrated.toStdString();
    EXPECT_EQ(ConfigNormalizer().normalize(migrated), migrated);
    EXPECT_NO_THROW(ConfigValidator().validate(migrated));
}

} // namespace
