/*
 * Tests ConfigNormalizer, whose normalize and migrate parse config JSON and apply a series of
 * rewrites. The rewrites add uTLS to REALITY vless outbounds, turn inbound sniffing into route
 * rules, turn tagged dns outbounds into hijack-dns rules, and turn DNS rules naming outbounds into
 * domain resolvers. They also set a local DNS server as the default resolver. When something
 * changes, the output is compact JSON with sorted keys; when nothing does, the input bytes come
 * back as they were. A parameterized table checks exact outputs and that a second pass changes
 * nothing, and separate tests cover a large input, parse failures and the Migrated result.
 */
#include "Core/Config/ConfigNormalizer.h"
#include "Core/Config/JsonParseError.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// JSON written with single quotes for readability.
QByteArray j(const char *text)
{
    // Replaces every single quote with a double quote, so a text can hold no literal single quote
    // of its own.
    return QByteArray(text).replace('\'', '"');
}

// One row of the parameterized table, identified in test names and failure output by name.
struct MigrationCase
{
    const char *name;
    const char *input;
    // The exact expected bytes, or nullptr when the input must come back byte for byte.
    const char *expected;
    // Whether a second pass over the output finds nothing more to do.
    bool settlesInOnePass = true;
};

// Lets gtest print a failing parameter by its name instead of dumping the struct's bytes.
void PrintTo(const MigrationCase &c, std::ostream *os)
{
    *os << c.name;
}

class ConfigNormalizerTest : public ::testing::TestWithParam<MigrationCase>
{};

TEST_P(ConfigNormalizerTest, migratesAsExpected)
{
    const MigrationCase &c = GetParam();
    const QByteArray input = j(c.input);
    const QByteArray output = ConfigNormalizer().normalize(input);
    // A nullptr expected means the input must come back byte for byte, whitespace and key order
    // included.
    if (c.expected == nullptr) {
        EXPECT_EQ(output, input);
    } else {
        EXPECT_EQ(output, j(c.expected));
        // Running normalize again on its own output must change nothing, except for rows that opt
        // out.
        if (c.settlesInOnePass) {
            EXPECT_EQ(ConfigNormalizer().normalize(output), output);
        }
    }
}

// Every expected text is compact with its keys sorted at every level, so matching it byte for byte
// also checks the output's form.
const MigrationCase kCases[] = {
    // Preconditions: without an array of objects under "outbounds" nothing runs.
    {"noOutboundsKeepsLegacySniff", "{ 'inbounds': [ {'type':'tun','sniff':true} ] }", nullptr},
    {"outboundsNotAllObjects", "{'inbounds':[{'sniff':true}],'outbounds':[{'type':'direct'}, 'x']}", nullptr},
    {"topLevelArray", "[ {'outbounds': [] } ]", nullptr},
    {"nothingToDoKeepsOrderAndSpacing",
     "{\n  'route' : {'final':'a'},\n  'outbounds' : [ {'type':'trojan','tag':'a'} ],\n  'dns': {'servers': "
     "[]}\n}",
     nullptr},

    // REALITY outbounds get uTLS.
    {"realityWithoutUtls", "{'outbounds':[{'type':'vless','tag':'v','tls':{'reality':{'enabled':true}}}]}",
     "{'outbounds':[{'tag':'v','tls':{'reality':{'enabled':true},'utls':{'enabled':true,'fingerprint':'"
     "chrome'}},"
     "'type':'vless'}]}"},
    {"realityEnabledAsNumberOne", "{'outbounds':[{'type':'vless','tls':{'reality':{'enabled':1}}}]}",
     "{'outbounds':[{'tls':{'reality':{'enabled':1},'utls':{'enabled':true,'fingerprint':'chrome'}},"
     "'type':'vless'}]}"},
    {"completeUtlsKept",
     "{'outbounds':[{'type':'vless','tls':{'reality':{'enabled':true},'utls':{'enabled':true,"
     "'fingerprint':'firefox'}}}]}",
     nullptr},
    {"disabledEmptyUtlsRepaired",
     "{'outbounds':[{'type':'vless','tls':{'reality':{'enabled':true},'utls':{'enabled':false,"
     "'fingerprint':'','x':1}}}]}",
     "{'outbounds':[{'tls':{'reality':{'enabled':true},'utls':{'enabled':true,'fingerprint':'chrome','x':1}},"
     "'type':'vless'}]}"},
    {"realityDisabled", "{'outbounds':[{'type':'vless','tls':{'reality':{'enabled':false}}}]}", nullptr},
    {"realityOnOtherType", "{'outbounds':[{'type':'trojan','tls':{'reality':{'enabled':true}}}]}", nullptr},

    // Inbound sniffing becomes route rules.
    {"sniffAndOverrideBecomeRules",
     "{'inbounds':[{'type':'tun','sniff':true,'sniff_override_destination':true,'sniff_timeout':'300ms',"
     "'domain_strategy':'ipv4_only'}],'outbounds':[{'type':'direct'}],"
     "'route':{'rules':[{'outbound':'direct','port':53}]}}",
     "{'inbounds':[{'type':'tun'}],'outbounds':[{'type':'direct'}],"
     "'route':{'rules':[{'action':'sniff'},{'action':'resolve'},{'outbound':'direct','port':53}]}}"},
    {"sniffFalseStays", "{'inbounds':[{'type':'tun','sniff':false}],'outbounds':[]}", nullptr},
    {"sniffNotBooleanStays", "{'inbounds':[{'type':'tun','sniff':'yes'}],'outbounds':[]}", nullptr},
    {"overrideFalseRemovedWithoutRule",
     "{'inbounds':[{'sniff_override_destination':false}],'outbounds':[],'route':{'final':'x'}}",
     "{'inbounds':[{}],'outbounds':[],'route':{'final':'x'}}"},
    {"sniffOnlyCreatesRoute", "{'inbounds':[{'sniff':1},{'sniff_timeout':null}],'outbounds':[]}",
     "{'inbounds':[{},{}],'outbounds':[],'route':{'rules':[{'action':'sniff'}]}}"},
    {"sniffReplacesRulesThatAreNotAllObjects",
     "{'inbounds':[{'sniff':true}],'outbounds':[],'route':{'rules':['bad']}}",
     "{'inbounds':[{}],'outbounds':[],'route':{'rules':[{'action':'sniff'}]}}"},

    // "dns" outbounds become hijack rules.
    {"taggedDnsOutboundBecomesHijack",
     "{'outbounds':[{'type':'direct','tag':'d'},{'type':'dns','tag':'dns-out'},{'type':'trojan','tag':'t'}],"
     "'route':{'final':'dns-out','rules':[{'protocol':'dns','outbound':'dns-out'},{'outbound':'d'}]}}",
     "{'outbounds':[{'tag':'d','type':'direct'},{'tag':'t','type':'trojan'}],"
     "'route':{'rules':[{'action':'hijack-dns','protocol':'dns'},{'outbound':'d'}]}}"},
    {"untaggedDnsOutboundStays",
     "{'outbounds':[{'type':'dns'}],'route':{'rules':[{'outbound':'dns'}],'final':'dns'}}", nullptr},
    {"untaggedDnsOutboundGoesWithTaggedOne", "{'outbounds':[{'type':'dns'},{'type':'dns','tag':'x'}]}",
     "{'outbounds':[]}"},
    {"dnsOutboundWithoutRulesKeepsFinal", "{'outbounds':[{'type':'dns','tag':'x'}],'route':{'final':'x'}}",
     "{'outbounds':[],'route':{'final':'x'}}"},

    // DNS rules naming an outbound become domain resolvers.
    {"anyRuleBecomesDefaultResolver",
     "{'dns':{'rules':[{'outbound':'any','server':'local'}],'servers':[{'tag':'local-dns'}]},"
     "'outbounds':[{'type':'direct'}]}",
     "{'dns':{'servers':[{'tag':'local-dns'}]},'outbounds':[{'type':'direct'}],"
     "'route':{'default_domain_resolver':{'server':'local'}}}"},
    {"anyRuleKeepsExistingDefault",
     "{'dns':{'rules':[{'outbound':'any','server':'a'},{'server':'b'}]},'outbounds':[],"
     "'route':{'default_domain_resolver':{'server':'old'}}}",
     "{'dns':{'rules':[{'server':'b'}]},'outbounds':[],'route':{'default_domain_resolver':{'server':'old'}}"
     "}"},
    {"ruleNamingOutboundsGivesThemResolvers",
     "{'dns':{'rules':[{'outbound':'p','server':'s1'},{'outbound':'p','server':'s2'},"
     "{'outbound':'q','server':'s3'}]},"
     "'outbounds':[{'type':'trojan','tag':'p'},{'tag':'p'},{'type':'direct','tag':'q','domain_resolver':'"
     "keep'},"
     "{'type':'block','tag':'p'}]}",
     "{'dns':{},'outbounds':[{'domain_resolver':{'server':'s1'},'tag':'p','type':'trojan'},"
     "{'domain_resolver':{'server':'s1'},'tag':'p'},{'domain_resolver':'keep','tag':'q','type':'direct'},"
     "{'tag':'p','type':'block'}]}"},
    {"selectorRuleRemovedAndInferenceSkipped",
     "{'dns':{'rules':[{'outbound':'sel','server':'s'}],'servers':[{'tag':'local-dns'}]},"
     "'outbounds':[{'type':'selector','tag':'sel'}]}",
     "{'dns':{'servers':[{'tag':'local-dns'}]},'outbounds':[{'tag':'sel','type':'selector'}]}",
     // With the rule gone, the next pass infers the local resolver.
     false},
    {"rulesMissingServerOrOutboundStay",
     "{'dns':{'rules':[{'outbound':'p'},{'server':'','outbound':'p'},{'server':'s','outbound':5}]},"
     "'outbounds':[{'type':'trojan','tag':'p'}]}",
     nullptr},

    // A local DNS server becomes the default resolver.
    {"localDnsTagWins",
     "{'dns':{'servers':[{'type':'local','tag':'first'},{'type':'udp','tag':'local-dns'}]},'outbounds':[]}",
     "{'dns':{'servers':[{'tag':'first','type':'local'},{'tag':'local-dns','type':'udp'}]},'outbounds':[],"
     "'route':{'default_domain_resolver':{'server':'local-dns'}}}"},
    {"firstLocalServerLendsItsTag",
     "{'dns':{'servers':[{'type':'udp','tag':'u'},{'type':'local','tag':'loc'},{'type':'local','tag':'l2'}]},"
     "'outbounds':[],'route':{'final':'x'}}",
     "{'dns':{'servers':[{'tag':'u','type':'udp'},{'tag':'loc','type':'local'},{'tag':'l2','type':'local'}]},"
     "'outbounds':[],'route':{'default_domain_resolver':{'server':'loc'},'final':'x'}}"},
    {"firstLocalServerWithEmptyTagGivesNothing",
     "{'dns':{'servers':[{'type':'local','tag':''},{'type':'local','tag':'l2'}]},'outbounds':[]}", nullptr},
    {"inferenceKeepsExistingDefault",
     "{'dns':{'servers':[{'tag':'local-dns'}]},'outbounds':[],"
     "'route':{'default_domain_resolver':{'server':'x'}}}",
     nullptr},

    // A member of the wrong type counts as absent for the test that reads it, and stays as it was.
    {"wrongTypesUnderOutbounds",
     "{'outbounds':[{'type':'vless','tls':'x'},{'type':'vless','tls':{'reality':true}},"
     "{'type':['vless'],'tls':{'reality':{'enabled':true}}},{'type':'dns','tag':7}]}",
     nullptr},
    {"wrongTypesUnderDnsAndRoute",
     "{'outbounds':[{'type':'trojan','tag':'t'}],'route':'r','inbounds':{'sniff':true},"
     "'dns':{'rules':{'outbound':'t','server':'s'},'servers':[{'type':'local','tag':5},{'type':'local','tag':"
     "'l2'}]}"
     "}",
     nullptr},
    {"utlsOfWrongTypeIsReplaced",
     "{'outbounds':[{'type':'vless','tls':{'reality':{'enabled':true},'utls':'firefox'}}]}",
     "{'outbounds':[{'tls':{'reality':{'enabled':true},'utls':{'enabled':true,'fingerprint':'chrome'}},"
     "'type':'vless'}]}"},
    {"dnsOutboundRemovedWhileRouteOfWrongTypeStays", "{'outbounds':[{'type':'dns','tag':'d'}],'route':['d']}",
     "{'outbounds':[],'route':['d']}"},

    // Everything at once, with unsorted keys at several levels in the input.
    {"allStepsSortedAtEveryLevel",
     "{'z':{'y':[{'b':1,'a':2}],'x':0},'route':{'rules':[{'z':1,'outbound':'dns-out','a':2}],'final':'t'},"
     "'outbounds':[{'type':'dns','tag':'dns-out'},{'type':'vless','tag':'t','tls':{'reality':{'enabled':true}"
     "}}],"
     "'inbounds':[{'type':'tun','sniff':true}],"
     "'dns':{'servers':[{'type':'local','tag':'loc'}],'final':'loc'}}",
     "{'dns':{'final':'loc','servers':[{'tag':'loc','type':'local'}]},'inbounds':[{'type':'tun'}],"
     "'outbounds':[{'tag':'t','tls':{'reality':{'enabled':true},'utls':{'enabled':true,'fingerprint':'chrome'"
     "}},"
     "'type':'vless'}],'route':{'default_domain_resolver':{'server':'loc'},'final':'t',"
     "'rules':[{'action':'sniff'},{'a':2,'action':'hijack-dns','z':1}]},'z':{'x':0,'y':[{'a':2,'b':1}]}}"},
};

// Uses each case's name as the test's suffix, so names must be unique and made only of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Steps, ConfigNormalizerTest, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Each rule used to walk every outbound of its tag again: thousands of rules over one shared tag took
// minutes. The first rule naming a tag still wins on every outbound of it without a resolver.
TEST(ConfigNormalizerScale, manyRulesOverOneSharedTagConvertInOnePass)
{
    // 20000 outbounds all tagged s, the first with its own resolver, plus 20000 DNS rules naming s
    // with servers d0, d1, and so on.
    constexpr int count = 20000;
    QByteArray input = "{'outbounds':[{'type':'trojan','tag':'s','domain_resolver':{'server':'own'}}";
    for (int i = 1; i < count; ++i) {
        input += ",{'type':'trojan','tag':'s'}";
    }
    input += "],'dns':{'rules':[";
    for (int i = 0; i < count; ++i) {
        input += (i ? "," : "") + QByteArray("{'outbound':'s','server':'d") + QByteArray::number(i) + "'}";
    }
    input += "]}}";

    const ConfigNormalizer::Migrated migrated = ConfigNormalizer().migrate(input.replace('\'', '"'));
    const QJsonArray outbounds = migrated.document.object().value("outbounds").toArray();
    ASSERT_EQ(outbounds.size(), count);
    // An outbound that already has a resolver keeps it.
    EXPECT_EQ(outbounds.first().toObject().value("domain_resolver").toObject().value("server"), "own");
    for (qsizetype i = 1; i < outbounds.size(); ++i) {
        // Every other outbound tagged s takes d0, the server of the first rule naming the tag.
        ASSERT_EQ(outbounds.at(i).toObject().value("domain_resolver").toObject().value("server"), "d0") << i;
    }
    // All rules were converted, so the rules key is gone from dns.
    EXPECT_FALSE(migrated.document.object().value("dns").toObject().contains("rules"));
}

TEST(ConfigNormalizerFailures, bytesThatAreNotJsonThrowTheParserError)
{
    // Empty, truncated and malformed texts, a number beyond double range, and invalid UTF-8 each
    // make the parser fail with JsonParseError.
    for (const char *bad : {"", "{", "{'outbounds': [}", "nope", "{'n':1e400}", "{'s':'\xff\xfe'}"}) {
        EXPECT_THROW(ConfigNormalizer().normalize(j(bad)), JsonParseError) << bad;
    }
    // Nesting beyond what the parser takes fails cleanly instead of exhausting the stack.
    const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
    // 100000 nested arrays.
    EXPECT_THROW(ConfigNormalizer().normalize(deep), JsonParseError);
}

TEST(ConfigNormalizerFailures, migrateReportsWhetherItChangedAndTheTreeItStandsFor)
{
    const QByteArray input = j("{'outbounds':[{'type':'dns','tag':'d'}]}");
    const ConfigNormalizer::Migrated migrated = ConfigNormalizer().migrate(input);
    // Removing the tagged dns outbound counts as a change.
    EXPECT_TRUE(migrated.changed);
    // data is exactly the compact serialization of document.
    EXPECT_EQ(migrated.document.toJson(QJsonDocument::Compact), migrated.data);

    const ConfigNormalizer::Migrated same = ConfigNormalizer().migrate(migrated.data);
    EXPECT_FALSE(same.changed);
    // For an already migrated input, changed is false and data is the input itself: the same
    // buffer, not a copy.
    EXPECT_EQ(same.data.constData(), migrated.data.constData()); // the very bytes, not a copy
}

} // namespace
