#pragma once

#include <QString>

#include <optional>

// How the demo's simulated network treats each region its servers are in: the usual latency from here,
// whether probes fail now and then, and the address and country the internet sees through a tunnel
// there. Every address is a documentation one (RFC 5737), so none of them belongs to anyone.
struct DemoRegion
{
    QString code;
    double latencyMs = 0;
    bool flaky = false;
    QString exitAddress;
    QString country;
};

namespace DemoRegions {

// The address the internet sees without the tunnel, and its country.
inline const QString homeAddress = QStringLiteral("192.0.2.44");
inline const QString homeCountry = QStringLiteral("Portugal");

// The region of that code; nothing for an unknown or absent code.
std::optional<DemoRegion> find(const std::optional<QString> &code);
// The country of an address the simulation hands out; nothing for any other.
std::optional<QString> countryOf(const QString &address);

} // namespace DemoRegions
