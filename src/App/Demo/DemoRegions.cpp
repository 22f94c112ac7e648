/*
 * Keeps a fixed table of three simulated regions, built once on first use. find() matches a region
 * by code, and countryOf() maps the home address or a region's exit address to a country.
 */
#include "App/Demo/DemoRegions.h"

#include <array>

namespace {

const std::array<DemoRegion, 3> &regions()
{
    static const std::array<DemoRegion, 3> table{{
        {QStringLiteral("sg"), 38, false, QStringLiteral("198.51.100.23"), QStringLiteral("Singapore")},
        {QStringLiteral("jp"), 96, false, QStringLiteral("198.51.100.57"), QStringLiteral("Japan")},
        {QStringLiteral("de"), 182, true, QStringLiteral("198.51.100.91"), QStringLiteral("Germany")},
    }};
    return table;
}

} // namespace

namespace DemoRegions {

std::optional<DemoRegion> find(const std::optional<QString> &code)
{
    for (const DemoRegion &region : regions()) {
        // An absent code never equals a region's code, so it falls through to nothing.
        if (code == region.code) {
            return region;
        }
    }
    return std::nullopt;
}

std::optional<QString> countryOf(const QString &address)
{
    // The home address is checked before the regions' exit addresses.
    if (address == homeAddress) {
        return homeCountry;
    }
    for (const DemoRegion &region : regions()) {
        if (address == region.exitAddress) {
            return region.country;
        }
    }
    return std::nullopt;
}

} // namespace DemoRegions
