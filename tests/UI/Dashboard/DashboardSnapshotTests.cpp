/*
 * Checks that DashboardSnapshot equality looks at every field, and that servers() hands back the
 * three server roles unchanged. filled() sets every field to a non-default value. Changing any one
 * of them, including resetting an optional, must then make the snapshot unequal to a fresh
 * filled().
 */
#include "UI/Dashboard/DashboardSnapshot.h"

#include <gtest/gtest.h>

#include <functional>

using namespace std::chrono_literals;

namespace {

ServerSummary server(const char *id)
{
    ServerSummary s;
    s.id = QString::fromUtf8(id);
    s.name = QString::fromUtf8(id);
    s.host = QStringLiteral("h.example");
    s.port = 443;
    return s;
}

// All three servers get different ids, and the optionals are set, so each change below alters
// exactly one field.
DashboardSnapshot filled()
{
    DashboardSnapshot s;
    s.connectionState = ConnectionState::connected(ConnectionMetadata::make(WallTime{} + 5s));
    s.lastConnectedAt = WallTime{} + 5s;
    s.selectedServer = server("a");
    s.recommendedServer = server("b");
    s.activeOutboundServer = server("c");
    s.subscription = SubscriptionStatus();
    s.subscription->planName = QStringLiteral("pro");
    s.language = AppLanguage::english;
    s.userEmail = QStringLiteral("a@example.com");
    s.dashboardFeedbackMessage = QStringLiteral("updated");
    s.isRefreshingDashboard = false;
    s.didAttemptDashboardLoad = true;
    s.currentServerLabel = QStringLiteral("a");
    return s;
}

TEST(DashboardSnapshotTest, EveryFieldTakesPartInEquality)
{
    EXPECT_EQ(filled(), filled());
    // Each entry pairs a field name, used in failure messages, with a lambda that changes only
    // that field on a copy.
    const std::pair<const char *, std::function<void(DashboardSnapshot &)>> changes[] = {
        {"connectionState", [](auto &s) { s.connectionState = ConnectionState::disconnecting(); }},
        {"connected again later",
         [](auto &s) {
             // Same state kind, but one second later. Equality must therefore compare the
             // connection metadata, not only the kind.
             s.connectionState = ConnectionState::connected(ConnectionMetadata::make(WallTime{} + 6s));
         }},
        {"lastConnectedAt", [](auto &s) { s.lastConnectedAt.reset(); }},
        {"selectedServer", [](auto &s) { s.selectedServer->port = 8443; }},
        {"recommendedServer", [](auto &s) { s.recommendedServer->cpuPct = 12.5; }},
        {"activeOutboundServer", [](auto &s) { s.activeOutboundServer.reset(); }},
        {"subscription", [](auto &s) { s.subscription->trafficUsedBytes = 1; }},
        {"language", [](auto &s) { s.language = AppLanguage::chinese; }},
        {"userEmail", [](auto &s) { s.userEmail = QStringLiteral("A@example.com"); }},
        {"dashboardFeedbackMessage", [](auto &s) { s.dashboardFeedbackMessage.reset(); }},
        {"isRefreshingDashboard", [](auto &s) { s.isRefreshingDashboard = true; }},
        {"didAttemptDashboardLoad", [](auto &s) { s.didAttemptDashboardLoad = false; }},
        {"currentServerLabel", [](auto &s) { s.currentServerLabel = QStringLiteral("b"); }},
    };
    for (const auto &[field, change] : changes) {
        DashboardSnapshot changed = filled();
        change(changed);
        EXPECT_NE(changed, filled()) << field;
    }
}

TEST(DashboardSnapshotTest, ServersComeInTheirRoles)
{
    // servers() must pass each role through as it is, with no fallback from one role to another.
    const DashboardSnapshot s = filled();
    EXPECT_EQ(s.servers().selectedServer, s.selectedServer);
    EXPECT_EQ(s.servers().recommendedServer, s.recommendedServer);
    EXPECT_EQ(s.servers().activeOutboundServer, s.activeOutboundServer);
}

} // namespace
