/*
 * Tests ConfigValidator::validate on raw bytes: which rule a broken config fails on first, the
 * escaped textual form of errors, and the summary of a valid config. They also check that
 * SingBoxConfigParser::summarize gives the same summary and tells bad JSON from non-objects. A
 * last test checks that a migrated tree and its serialised bytes validate alike.
 */
#include "Core/Config/ConfigNormalizer.h"
#include "Core/Config/ConfigValidator.h"
#include "Core/Config/JsonParseError.h"
#include "Core/Config/SingBoxConfigParser.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <optional>

namespace {

QByteArray j(const char *text)
{
    return QByteArray(text).replace('\'', '"');
}

// Returns the validation error, or nullopt if the config passed; any other exception propagates
// and fails the test.
std::optional<ConfigValidationError> failureOf(const QByteArray &data)
{
    try {
        ConfigValidator().validate(data);
    } catch (const ConfigValidationError &error) {
        return error;
    }
    return std::nullopt;
}

struct FailureCase
{
    const char *name;
    const char *input;
    ConfigValidationError expected;
};

void PrintTo(const FailureCase &c, std::ostream *os)
{
    *os << c.name;
}

class ConfigValidatorFailureTest : public ::testing::TestWithParam<FailureCase>
{};

TEST_P(ConfigValidatorFailureTest, failsWithTheFirstBrokenRule)
{
    const FailureCase &c = GetParam();
    const auto failure = failureOf(j(c.input));
    ASSERT_TRUE(failure.has_value());
    // Descriptions are compared so that payloads such as the tag count as well as the kind.
    EXPECT_EQ(failure->description(), c.expected.description());
}

// The cases fix the order of checks. In outboundsBeforeTun, inbounds are absent yet
// missingOutbounds is reported. An outbound counts only with a string type. A non-object in
// inbounds means no TUN inbound. urltest and direct are not usable outbounds. Tags match
// case-sensitively. An empty tag is reported as is, a non-string tag 7 as "untagged-vless", and an
// empty fingerprint counts as missing uTLS.
const FailureCase kFailures[] = {
    {"zeroBytes", "", ConfigValidationError::empty()},
    {"topLevelArray", "[{'outbounds':[]}]", ConfigValidationError::notObject()},
    {"outboundsBeforeTun", "{'outbounds':[]}", ConfigValidationError::missingOutbounds()},
    {"outboundsWithoutStringTypes", "{'inbounds':[{'type':'tun'}],'outbounds':[{'type':1},{'tag':'a'}]}",
     ConfigValidationError::missingOutbounds()},
    {"noTun", "{'inbounds':[{'type':'mixed'}],'outbounds':[{'type':'trojan'}]}",
     ConfigValidationError::noTUNInbound()},
    {"inboundsNotAllObjects", "{'inbounds':[{'type':'tun'},1],'outbounds':[{'type':'trojan'}]}",
     ConfigValidationError::noTUNInbound()},
    {"onlyUrltestAndDirect",
     "{'inbounds':[{'type':'tun'}],'outbounds':[{'type':'urltest','tag':'auto'},{'type':'direct'}]}",
     ConfigValidationError::noUsableOutbound()},
    {"finalNamesNoTag",
     "{'inbounds':[{'type':'tun'}],'outbounds':[{'type':'trojan','tag':'Auto'}],'route':{'final':'auto'}}",
     ConfigValidationError::unknownRouteFinal(QStringLiteral("auto"))},
    {"realityWithEmptyTagLacksUtls",
     "{'inbounds':[{'type':'tun'}],'outbounds':[{'type':'vless','tag':'','tls':{'reality':{'enabled':true}}}]"
     "}",
     ConfigValidationError::missingUTLSForReality(QString())},
    {"realityUntaggedWithHalfUtls",
     "{'inbounds':[{'type':'tun'}],'outbounds':[{'type':'trojan'},{'type':'vless','tag':7,"
     "'tls':{'reality':{'enabled':true},'utls':{'enabled':true,'fingerprint':''}}}]}",
     ConfigValidationError::missingUTLSForReality(QStringLiteral("untagged-vless"))},
};

INSTANTIATE_TEST_SUITE_P(Rules, ConfigValidatorFailureTest, ::testing::ValuesIn(kFailures),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ConfigValidator, bytesThatAreNotJsonCarryTheParserMessage)
{
    // The payload is the JSON parser's message for "{", and the description wraps it in quotes.
    const auto failure = failureOf("{");
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->kind(), ConfigValidationError::Kind::notValidJSON);
    EXPECT_FALSE(failure->payload().isEmpty());
    EXPECT_EQ(failure->description(), QStringLiteral("notValidJSON(\"%1\")").arg(failure->payload()));
}

TEST(ConfigValidator, textualFormEscapesThePayload)
{
    const QString tag =
        QStringLiteral("a\"b\\c\nd\te") + QChar(0) + QChar(0x1b) + QChar(0x7f) + QStringLiteral("\u00e9");
    EXPECT_EQ(ConfigValidationError::missingUTLSForReality(tag).description(),
              QStringLiteral("missingUTLSForReality(\"a\\\"b\\\\c\\nd\\te\\0\\u{1b}\\u{7f}\u00e9\")"));
}

TEST(ConfigValidator, validConfigurationGivesItsSummary)
{
    // Tags and types are collected independently: the vless with tag 5 adds a type but no tag, and
    // {'tag':'x'} adds a tag but no type. REALITY disabled needs no uTLS, uTLS enabled as 1 is
    // accepted, and a final of '' stays present but empty.
    const QByteArray config = j("{'inbounds':[{'type':'mixed'},{'type':'tun'}],"
                                "'outbounds':[{'type':'urltest','tag':'auto'},{'type':'trojan','tag':'t1'},{'"
                                "type':'trojan','tag':''},"
                                "{'tag':5,'type':'vless','tls':{'reality':{'enabled':false}}},{'tag':'x'},"
                                "{'type':'vless','tag':'r','tls':{'reality':{'enabled':true},'utls':{'"
                                "enabled':1,'fingerprint':'ios'}}}],"
                                "'route':{'final':''}}");
    SingBoxConfigSummary expected;
    expected.hasTUNInbound = true;
    expected.outboundTags = {"auto", "t1", "", "x", "r"};
    expected.outboundTypes = {"urltest", "trojan", "trojan", "vless", "vless"};
    expected.hasURLTest = true;
    expected.hasTrojan = true;
    expected.hasVLESS = true;
    expected.routeFinal = QString();
    EXPECT_EQ(ConfigValidator().validate(config), expected);
    EXPECT_EQ(SingBoxConfigParser::summarize(config), expected);
}

TEST(ConfigValidator, configurationWithoutRouteOrFinalPasses)
{
    // A missing route, or a route that is not an object, yields no final and passes.
    for (const char *config :
         {"{'inbounds':[{'type':'tun'}],'outbounds':[{'type':'hysteria2'}]}",
          "{'inbounds':[{'type':'tun'}],'outbounds':[{'type':'hysteria2'}],'route':[1]}"}) {
        const SingBoxConfigSummary summary = ConfigValidator().validate(j(config));
        EXPECT_TRUE(summary.hasHysteria2);
        EXPECT_FALSE(summary.routeFinal.has_value());
    }
}

TEST(ConfigValidator, parserTellsNonObjectsFromNonJson)
{
    // A valid JSON array raises ConfigParseError, while unparsable bytes raise JsonParseError.
    EXPECT_THROW(SingBoxConfigParser::summarize("[1]"), ConfigParseError);
    EXPECT_THROW(SingBoxConfigParser::summarize("{"), JsonParseError);
}

// Migration repairs what validation would reject, and validating the migrated tree agrees with
// validating the migrated bytes.
TEST(ConfigValidator, migratedRealityOutboundPassesOnTreeAndBytes)
{
    const QByteArray raw = j("{'inbounds':[{'type':'tun','sniff':true}],"
                             "'outbounds':[{'type':'vless','tag':'r','tls':{'reality':{'enabled':true}}}],"
                             "'route':{'final':'r'}}");
    // Before migration the REALITY outbound r lacks uTLS and is rejected.
    const auto failure = failureOf(raw);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(*failure, ConfigValidationError::missingUTLSForReality(QStringLiteral("r")));

    const ConfigNormalizer::Migrated migrated = ConfigNormalizer().migrate(raw);
    const SingBoxConfigSummary fromTree = ConfigValidator().validate(migrated.document);
    EXPECT_EQ(fromTree, ConfigValidator().validate(migrated.data));
    EXPECT_EQ(fromTree.routeFinal, QStringLiteral("r"));
}

} // namespace
