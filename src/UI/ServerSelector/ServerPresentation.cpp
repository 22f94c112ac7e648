/*
 * Maps one server's fields and its latest probe sample to what the selector shows: protocol and
 * region text, the health badge's colour, label and tooltip, and the latency pill's colour and
 * label. All are stateless free functions that ServerListModel calls for each role. Unknown health
 * gives no colour and no label, so the badge disappears as a whole.
 */
#include "UI/ServerSelector/ServerPresentation.h"

#include "Core/Utilities/OutsideText.h"
#include "UI/ServerSelector/ServerRanking.h"
#include "UI/ServerSelector/ServerSelectorTexts.h"
#include "UI/Shared/Formatting.h"

#include <QStringList>

namespace ServerSelector {

QString protocolDisplay(const QString &protocolKind)
{
    if (ServerSummary::isHysteria2(protocolKind)) {
        return QStringLiteral("hysteria 2");
    }
    // Any other kind is lower-cased and shown without bidirectional controls.
    return OutsideText::withoutBidiControls(protocolKind.toLower());
}

QString regionLabel(const std::optional<QString> &region)
{
    // For example "us-east" becomes "US-EAST".
    return region ? OutsideText::withoutBidiControls(region->toUpper()) : QString();
}

std::optional<IndicatorColor> healthColor(ServerHealthStatus health)
{
    switch (health) {
    case ServerHealthStatus::fast:
        return IndicatorColor::green;
    case ServerHealthStatus::medium:
        return IndicatorColor::amber;
    case ServerHealthStatus::slow:
        return IndicatorColor::red;
    case ServerHealthStatus::down:
        return IndicatorColor::muted4;
    case ServerHealthStatus::unknown:
        break;
    }
    return std::nullopt;
}

std::optional<QString> healthLabel(ServerHealthStatus health, AppLanguage language)
{
    switch (health) {
    case ServerHealthStatus::fast:
        return AppLanguages::text(language, QStringLiteral("fast"), QStringLiteral("畅通"));
    case ServerHealthStatus::medium:
        return AppLanguages::text(language, QStringLiteral("busy"), QStringLiteral("繁忙"));
    case ServerHealthStatus::slow:
        return AppLanguages::text(language, QStringLiteral("slow"), QStringLiteral("拥挤"));
    case ServerHealthStatus::down:
        return AppLanguages::text(language, QStringLiteral("offline"), QStringLiteral("离线"));
    case ServerHealthStatus::unknown:
        break;
    }
    return std::nullopt;
}

QString healthTooltip(std::optional<double> cpuPct, std::optional<double> memPct, AppLanguage language)
{
    QStringList parts;
    if (cpuPct) {
        // "%.0f" rounds to whole percents and "%%" is a literal percent sign, so 42.6 reads "CPU
        // 43%"; with both figures the result is "CPU 43% · RAM 71%".
        parts.append(QString::asprintf("CPU %.0f%%", *cpuPct));
    }
    if (memPct) {
        parts.append(QString::asprintf("RAM %.0f%%", *memPct));
    }
    // With neither figure the tooltip falls back to the generic text.
    if (parts.isEmpty()) {
        return ServerSelectorTexts::serverLoad(language);
    }
    return parts.join(QStringLiteral(" · "));
}

IndicatorColor pingColor(const std::optional<PingService::Sample> &sample)
{
    // A missing sample and a failed probe both get the muted colour here, though pingLabel tells
    // them apart.
    const std::optional<qint64> milliseconds = usableMilliseconds(sample);
    if (!milliseconds) {
        return IndicatorColor::muted4;
    }
    // The bounds are on whole milliseconds: 79 is green, 80 and 179 are amber, 180 is red.
    if (*milliseconds <= 79) {
        return IndicatorColor::green;
    }
    if (*milliseconds <= 179) {
        return IndicatorColor::amber;
    }
    return IndicatorColor::red;
}

QString pingLabel(const std::optional<PingService::Sample> &sample, AppLanguage language)
{
    // No sample yet shows a dash; a failed probe shows the language's down text instead.
    if (!sample) {
        return QStringLiteral("—");
    }
    if (!sample->ok) {
        return ServerSelectorTexts::pingDown(language);
    }
    return Formatting::latency(sample->latency);
}

} // namespace ServerSelector
