/*
 * Checks that AppInfo builds its version strings from the info dictionary and that osVersion joins
 * a system prefix with all three numbers from the current SystemInfo. When the dictionary or a key
 * is missing, or a value isn't text, the short version falls back to 0.6.8 and the build falls
 * back to 1. Each value falls back on its own, and an empty short version is kept rather than
 * replaced.
 */
#include "Core/Utilities/AppInfo.h"

#include "Platform/InfoDictionary.h"
#include "Platform/SystemInfo.h"

#include <gtest/gtest.h>

namespace {

TEST(AppInfoTest, VersionsFallBackWhenAValueIsMissingOrNotText)
{
    struct Case
    {
        const char *name;
        std::optional<QVariantMap> dictionary;
        QString shortVersion, version;
    };
    const Case cases[] = {
        {"built", QVariantMap{{"CFBundleShortVersionString", "1.4.0"}, {"CFBundleVersion", "52"}}, "1.4.0",
         "1.4.0 (52)"},
        {"no dictionary", std::nullopt, "0.6.8", "0.6.8 (1)"},
        {"no keys", QVariantMap{}, "0.6.8", "0.6.8 (1)"},
        {"numeric build", QVariantMap{{"CFBundleShortVersionString", "2.0"}, {"CFBundleVersion", 52}}, "2.0",
         "2.0 (1)"},
        {"numeric short version", QVariantMap{{"CFBundleShortVersionString", 3}}, "0.6.8", "0.6.8 (1)"},
        {"empty short version", QVariantMap{{"CFBundleShortVersionString", ""}, {"CFBundleVersion", "7"}}, "",
         " (7)"},
    };
    for (const Case &c : cases) {
        // Each case replaces the dictionary, with nullopt standing for no dictionary at all, and
        // reset afterwards restores the normal source.
        InfoDictionary::setOverride(c.dictionary);
        EXPECT_EQ(AppInfo::shortVersion(), c.shortVersion) << c.name;
        EXPECT_EQ(AppInfo::version(), c.version) << c.name;
    }
    InfoDictionary::reset();
}

TEST(AppInfoTest, OsVersionNamesTheSystemWithAllThreeNumbers)
{
    struct FakeSystem final : SystemInfo
    {
        OSVersion osVersion() const override { return {6, 12, 0}; }
    } system;
    // The fake lives on the stack, so it is unregistered before the test returns.
    SystemInfo::setCurrent(&system);
    EXPECT_EQ(AppInfo::osVersion(), "linux 6.12.0");
    SystemInfo::setCurrent(nullptr);
}

} // namespace
