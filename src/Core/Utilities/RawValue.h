#pragma once

#include <QString>

#include <iterator>
#include <optional>
#include <type_traits>

// The case of an enumeration whose raw value is exactly raw (case-sensitive), or nullopt. allCases lists
// the cases; rawValueOf gives a case's raw value. Each enumeration keeps its own switch for the raw values,
// so that the compiler still names a case that has none.
template <typename Cases, typename RawValueOf>
auto caseForRawValue(const Cases &allCases, const QString &raw, RawValueOf rawValueOf)
    -> std::optional<std::remove_cvref_t<decltype(*std::begin(allCases))>>
{
    for (const auto value : allCases) {
        if (rawValueOf(value) == raw) {
            return value;
        }
    }
    return std::nullopt;
}
