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

} // namespace
