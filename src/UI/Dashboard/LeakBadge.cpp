/*
 * Chooses the leak badge's colour, label and detail from the leak probe's status. It shows nothing
 * while the connection is not up or the status is unknown. Every visible form goes through shown,
 * which derives the fill and outline from the tint by lowering its opacity.
 */
#include "UI/Dashboard/LeakBadge.h"

#include "Core/Utilities/OutsideText.h"
#include "UI/Style/Theme.h"

using namespace Qt::StringLiterals;

namespace {

QColor faded(QColor colour, double opacity)
{
    // Multiplies the existing alpha rather than replacing it, so a tint at 0.5 alpha gives a fill
    // at 0.06 and an outline at 0.15.
    colour.setAlphaF(float(colour.alphaF() * opacity));
    return colour;
}

LeakBadge shown(const QColor &tint, const QString &label, std::optional<QString> detail)
{
    return {
        .visible = true,
        .tint = tint,
        .fill = faded(tint, 0.12),
        .stroke = faded(tint, 0.3),
        .label = label,
        .hasDetail = detail.has_value(),
        .detail = detail.value_or(QString()),
    };
}

} // namespace

LeakBadge leakBadge(const LeakProbeStatus &status, bool connectionIsConnected, AppLanguage language)
{
    const auto t = [language](const QString &english, const QString &chinese) {
        return AppLanguages::text(language, english, chinese);
    };
    if (!connectionIsConnected) {
        // Checked before the status, so any probe result is ignored while not connected.
        return {};
    }
    switch (status.kind()) {
    case LeakProbeStatus::Kind::protected_: {
        // The country and the address come from public lookup services.
        const QString country = OutsideText::withoutBidiControls(status.countryText());
        const QString ip = OutsideText::withoutBidiControls(status.ip());
        // With no country text the detail is the address alone; otherwise it is the country, " · "
        // and the address.
        return shown(Theme::System::green(), t(u"protected"_s, u"已保护"_s),
                     country.isEmpty() ? ip : country + u" · "_s + ip);
    }
    case LeakProbeStatus::Kind::leakDetected:
        return shown(Theme::System::red(), t(u"leak detected"_s, u"检测到泄漏"_s),
                     t(u"real ip exposed: "_s, u"真实 IP 已暴露："_s) +
                         OutsideText::withoutBidiControls(status.ip()));
    case LeakProbeStatus::Kind::probeFailed:
        // The failure reason reaches the text only through OutsideText::message.
        return shown(Theme::System::orange(), t(u"verify failed"_s, u"验证失败"_s),
                     OutsideText::message(status.reason()));
    case LeakProbeStatus::Kind::checking:
        // Checking has a label but no detail, so hasDetail is false.
        return shown(Theme::System::secondaryLabel(), t(u"verifying tunnel…"_s, u"正在验证隧道…"_s),
                     std::nullopt);
    case LeakProbeStatus::Kind::unknown:
        break;
    }
    // Unknown and any value outside the listed cases give the hidden default badge.
    return {};
}
