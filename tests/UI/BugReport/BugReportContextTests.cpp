/*
 * Checks the one-line context attached to bug reports: the system's major and minor version, then
 * the short version, and in the build part the short and full version again. The second test
 * supplies a fake system and an overridden info dictionary, and resets both afterwards.
 */
#include "UI/BugReport/BugReportContext.h"

#include "Platform/InfoDictionary.h"

#include <gtest/gtest.h>

TEST(BugReportContextTest, LineNamesTheSystemsMajorAndMinorAndTheVersionTwice)
{
    struct Case
    {
        SystemInfo::OSVersion system;
        QString shortVersion, version, line;
    };
    // An all-zero system and an empty short version still keep the fixed layout, which leaves two
    // spaces in a row.
    const Case cases[] = {
        {{6, 1, 0}, "0.6.8", "0.6.8 (1)", "Linux 6.1 · Quorvane 0.6.8 (build 0.6.8 (1))"},
        {{10, 15, 7}, "1.4.0", "1.4.0 (52)", "Linux 10.15 · Quorvane 1.4.0 (build 1.4.0 (52))"},
        {{0, 0, 0}, "", " (7)", "Linux 0.0 · Quorvane  (build  (7))"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(BugReportContext::line(c.system, c.shortVersion, c.version), c.line);
    }
}

TEST(BugReportContextTest, CurrentLineReadsTheRunningSystemAndBuild)
{
    struct FakeSystem final : SystemInfo
    {
        OSVersion osVersion() const override { return {6, 12, 3}; }
    } system;
    SystemInfo::setCurrent(&system);
    InfoDictionary::setOverride(
        QVariantMap{{"CFBundleShortVersionString", "2.1.0"}, {"CFBundleVersion", "77"}});
    EXPECT_EQ(BugReportContext::current(), "Linux 6.12 · Quorvane 2.1.0 (build 2.1.0 (77))");
    InfoDictionary::reset();
    SystemInfo::setCurrent(nullptr);
}
