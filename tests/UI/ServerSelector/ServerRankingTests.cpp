/*
 * Checks how the selector ranks servers and the helpers the ranking leans on: rounding a sample to
 * whole milliseconds, turning a sample into a usable latency or nothing, and comparing names by
 * Unicode code point. The server helper builds a summary paired with an optional sample, and idsOf
 * flattens a ranked list into its ids so each expectation is a single string. The cases pin the
 * key order: usable first, then rounded latency, then sortOrder, then name. Ties must keep their
 * input order.
 */
#include "UI/ServerSelector/ServerRanking.h"
#include "UI/Shared/Formatting.h"
#include "support/PingSamples.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Every server gets the same name unless a case passes one, so ties fall past the name to the
// input order.
ServerWithSample server(const QString &id, qint64 sortOrder, std::optional<PingService::Sample> sample = {},
                        const QString &name = QStringLiteral("same"))
{
    ServerSummary summary;
    summary.id = id;
    summary.name = name;
    summary.sortOrder = sortOrder;
    return {summary, sample};
}

// The ids in order, space-separated, for readable failures.
std::string idsOf(const QList<ServerWithSample> &servers)
{
    QStringList ids;
    for (const ServerWithSample &entry : servers) {
        ids.append(entry.server.id);
    }
    return ids.join(' ').toStdString();
}

TEST(ServerRankingTest, RoundsLatencyToWholeMillisecondsHalvesAwayFromZero)
{
    // Halves round away from zero: 0.5 becomes 1 and 79.5 becomes 80, while 0.49 becomes 0.
    const std::pair<double, qint64> cases[] = {
        {0, 0},     {0.49, 0},    {0.5, 1},     {79.4, 79},   {79.5, 80},
        {80.4, 80}, {179.4, 179}, {179.5, 180}, {2000, 2000},
    };
    for (const auto &[milliseconds, expected] : cases) {
        EXPECT_EQ(Formatting::roundedMilliseconds(measuredSample(milliseconds).latency), expected)
            << milliseconds;
    }
    // A failed sample and a missing one both give no usable latency.
    EXPECT_EQ(ServerSelector::usableMilliseconds(measuredSample(42)), 42);
    EXPECT_EQ(ServerSelector::usableMilliseconds(measuredSample(42, false)), std::nullopt);
    EXPECT_EQ(ServerSelector::usableMilliseconds(std::nullopt), std::nullopt);
}

TEST(ServerRankingTest, OrdersByUsabilityThenRoundedLatencyThenSortOrderThenName)
{
    struct Case
    {
        const char *what;
        QList<ServerWithSample> servers;
        std::string expected;
    };
    // In the third case, 79.5 and 80.4 both round to 80, so 80.4 with sortOrder 1 ranks before
    // 79.5 with sortOrder 2 despite its higher raw latency. In the sixth case, 9.8, 10.2 and 10.4
    // all round to 10 and share sortOrder 3, so the input order stands.
    const Case cases[] = {
        {"usable before missing and failed, whatever the sort order",
         {server("none", 0), server("failed", 0, measuredSample(5, false)),
          server("slow", 9, measuredSample(900))},
         "slow none failed"},
        {"the smaller latency first",
         {server("b", 0, measuredSample(120)), server("a", 1, measuredSample(40)),
          server("c", 2, measuredSample(300))},
         "a b c"},
        {"79.5 ms and 80.4 ms both round to 80 and fall to the sort order",
         {server("79.5", 2, measuredSample(79.5)), server("80.4", 1, measuredSample(80.4))},
         "80.4 79.5"},
        {"then to the name",
         {server("x", 1, measuredSample(79.5), "zulu"), server("y", 1, measuredSample(80.4), "alpha")},
         "y x"},
        {"a failed sample ranks exactly like a missing one",
         {server("failed", 2, measuredSample(5, false)), server("none", 1)},
         "none failed"},
        {"equal keys keep the service's order",
         {server("first", 3, measuredSample(10.2)), server("second", 3, measuredSample(9.8)),
          server("third", 3, measuredSample(10.4))},
         "first second third"},
        {"equal keys without samples keep the service's order too",
         {server("first", 1), server("second", 1, measuredSample(1, false)), server("third", 1)},
         "first second third"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(idsOf(ServerSelector::rankedServers(c.servers)), c.expected) << c.what;
    }
}

TEST(ServerRankingTest, ComparesNamesByCodePointNotByLocale)
{
    struct Case
    {
        QString smaller;
        QString larger;
    };
    // Each pair must rank smaller first under a plain code point comparison. 'B' (U+0042) precedes
    // 'a' (U+0061), and "Tokyo 10" precedes "Tokyo 9" because '1' is less than '9'. U+1F600 is
    // stored in UTF-16 as surrogates starting at 0xD83D, below 0xFF21, so comparing UTF-16 units
    // would put it first, while comparing code points does not.
    const Case cases[] = {
        {"B", "a"},               // upper case before lower case
        {"a", "ab"},              // a prefix first
        {"z", "é"},               // no accent folding
        {"Tokyo 10", "Tokyo 9"},  // no numeric collation
        {"\uFF21", "\U0001F600"}, // a character beyond U+FFFF after U+FF21, unlike UTF-16 unit order
        {"東京", "\U00020000"},
    };
    for (const Case &c : cases) {
        EXPECT_TRUE(ServerSelector::codePointLess(c.smaller, c.larger)) << c.smaller.toStdString();
        EXPECT_FALSE(ServerSelector::codePointLess(c.larger, c.smaller)) << c.smaller.toStdString();
        // The same pair goes to rankedServers with equal sortOrder, no samples and the larger name
        // first. It must come out smaller first, so the ranking uses this comparison for names.
        EXPECT_EQ(idsOf(ServerSelector::rankedServers(
                      {server("larger", 1, {}, c.larger), server("smaller", 1, {}, c.smaller)})),
                  "smaller larger");
    }
    // Equal names are not less than each other, as a strict ordering requires.
    EXPECT_FALSE(ServerSelector::codePointLess(QStringLiteral("same"), QStringLiteral("same")));
}

TEST(ServerRankingTest, LongListsKeepTheServiceOrderAmongEqualKeys)
{
    // Long enough that an unstable sort would not fall back to insertion sort.
    QList<ServerWithSample> servers;
    std::string expected[3];
    // Sixty servers cycle through sortOrder 0, 1 and 2 and alternate between a failed sample and
    // none. All of them are unusable, so only sortOrder separates them, and each group must keep
    // ascending ids; group 0 is expected as 0 3 6 … 57.
    for (int i = 0; i < 60; ++i) {
        const QString id = QString::number(i);
        const bool failed = i % 2 == 0;
        servers.append(server(id, i % 3, failed ? std::optional(measuredSample(1, false)) : std::nullopt));
        expected[i % 3] += (expected[i % 3].empty() ? "" : " ") + id.toStdString();
    }
    EXPECT_EQ(idsOf(ServerSelector::rankedServers(servers)),
              expected[0] + " " + expected[1] + " " + expected[2]);
}

} // namespace
