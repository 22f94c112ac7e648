/*
 * Defines the order of servers in the selector: servers with a usable latency first, the faster
 * first, then by sortOrder, then by name in code-point order. rankedServers stable-sorts its own
 * copy with ranksBefore, so servers that rank equal keep the service's order; ServerListModel
 * re-ranks on every update.
 */
#include "UI/ServerSelector/ServerRanking.h"

#include "UI/Shared/Formatting.h"

#include <algorithm>

namespace ServerSelector {

std::optional<qint64> usableMilliseconds(const std::optional<PingService::Sample> &sample)
{
    // A failed probe counts as no latency, so that server ranks among the unprobed ones.
    if (!sample || !sample->ok) {
        return std::nullopt;
    }
    return Formatting::roundedMilliseconds(sample->latency);
}

bool codePointLess(QStringView a, QStringView b)
{
    // UTF-16 units order like code points except that surrogates (characters beyond U+FFFF) must sort
    // after U+E000..U+FFFF; shifting both ranges at the first difference restores code-point order.
    const auto codePointRank = [](char16_t unit) -> char32_t {
        // U+E000..U+FFFF maps to 0xD800..0xF7FF and surrogates to 0xF800..0xFFFF; for U+FF01
        // against a high surrogate 0xD83D the ranks are 0xF701 and 0xF83D, so the surrogate sorts
        // later.
        if (unit >= 0xE000) {
            return unit - 0x800;
        }
        if (unit >= 0xD800) {
            return unit + 0x2000;
        }
        return unit;
    };
    const auto [left, right] =
        std::mismatch(a.utf16(), a.utf16() + a.size(), b.utf16(), b.utf16() + b.size());
    // Equal strings, or b a prefix of a, are not less.
    if (right == b.utf16() + b.size()) {
        return false;
    }
    // a is a proper prefix of b, so a comes first.
    if (left == a.utf16() + a.size()) {
        return true;
    }
    return codePointRank(*left) < codePointRank(*right);
}

bool ranksBefore(const ServerWithSample &a, const ServerWithSample &b)
{
    const std::optional<qint64> latencyA = usableMilliseconds(a.sample);
    const std::optional<qint64> latencyB = usableMilliseconds(b.sample);
    // Exactly one has a usable latency, and that one ranks first.
    if (latencyA.has_value() != latencyB.has_value()) {
        return latencyA.has_value();
    }
    // Both have a latency and they differ; two servers without one fall through to sortOrder.
    if (latencyA && *latencyA != *latencyB) {
        return *latencyA < *latencyB;
    }
    if (a.server.sortOrder != b.server.sortOrder) {
        return a.server.sortOrder < b.server.sortOrder;
    }
    return codePointLess(a.server.name, b.server.name);
}

QList<ServerWithSample> rankedServers(QList<ServerWithSample> servers)
{
    std::stable_sort(servers.begin(), servers.end(), ranksBefore);
    return servers;
}

} // namespace ServerSelector
