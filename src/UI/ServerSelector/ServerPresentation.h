#pragma once

#include "App/AppLanguage.h"
#include "Core/API/APIModels.h"
#include "Core/Network/PingService.h"
#include "UI/Style/IndicatorColor.h"

#include <QString>

#include <optional>

// How one server of the selector is shown: its protocol, its health badge and its latency pill.
namespace ServerSelector {

// The protocol's name, the same in every language: "hy2" and "hysteria2" (any case) are "hysteria 2";
// any other kind is shown lower-cased.
QString protocolDisplay(const QString &protocolKind);
// The region chip's text, upper-cased; empty when the server names no region.
QString regionLabel(const std::optional<QString> &region);

// The badge's dot; none for unknown health, which has no badge.
std::optional<IndicatorColor> healthColor(ServerHealthStatus health);
// The badge's text; none for unknown health.
std::optional<QString> healthLabel(ServerHealthStatus health, AppLanguage language);
// "CPU n%" and "RAM n%" for the figures the server reported, joined by " · "; "server load" without any.
QString healthTooltip(std::optional<double> cpuPct, std::optional<double> memPct, AppLanguage language);

// The pill's dot: muted4 without a usable sample, else green below 80 ms, amber below 180 ms, red beyond.
IndicatorColor pingColor(const std::optional<PingService::Sample> &sample);
// "—" without a sample, "down" for a failed probe, else the rounded milliseconds and " ms".
QString pingLabel(const std::optional<PingService::Sample> &sample, AppLanguage language);

} // namespace ServerSelector
