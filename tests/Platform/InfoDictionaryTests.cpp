/*
 * Checks InfoDictionary's built values, that an override replaces the whole dictionary until
 * reset(), and that string() answers only for keys whose value is text.
 */
#include "Platform/InfoDictionary.h"

#include <gtest/gtest.h>

namespace {

TEST(InfoDictionaryTest, BuiltValuesAndTheTestOverride)
{
    const std::optional<QString> baseURL = InfoDictionary::string("QVAPIBaseURL");
    ASSERT_TRUE(baseURL.has_value());
    EXPECT_TRUE(baseURL->endsWith("/api/v1/"));
    EXPECT_FALSE(InfoDictionary::string("CFBundleShortVersionString").value_or("").isEmpty());
    EXPECT_FALSE(InfoDictionary::string("CFBundleIdentifier").value_or("").isEmpty());

    InfoDictionary::setOverride(
        QVariantMap{{"QVAPIBaseURL", "http://127.0.0.1:9/api/v1/"}, {"CFBundleVersion", 7}});
    EXPECT_EQ(InfoDictionary::string("QVAPIBaseURL"), "http://127.0.0.1:9/api/v1/");
    // Present but not text.
    EXPECT_EQ(InfoDictionary::value("CFBundleVersion"), QVariant(7));
    EXPECT_EQ(InfoDictionary::string("CFBundleVersion"), std::nullopt);
    // A key the override leaves out is absent even though the built dictionary has it: the
    // override replaces, it does not merge.
    EXPECT_EQ(InfoDictionary::string("CFBundleIdentifier"), std::nullopt);

    // A bundle without a dictionary.
    InfoDictionary::setOverride(std::nullopt);
    EXPECT_FALSE(InfoDictionary::value("QVAPIBaseURL").isValid());

    // reset() drops any override, so the built base URL read at the start comes back.
    InfoDictionary::reset();
    EXPECT_EQ(InfoDictionary::string("QVAPIBaseURL"), baseURL);
}

} // namespace
