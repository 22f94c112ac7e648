/*
 * Renders one DiagnosticsInput two ways: build() makes the plain-text report, and sections() makes
 * the screen's titled rows, which toVariantList() hands to QML. Both use the same tunnel label,
 * engine value and device count helpers, so a fact reads alike in both. Each text is picked from
 * an English and a Chinese form by the input's language. The report keeps its headings and most
 * keys in English, whereas the screen translates its titles and labels.
 */
#include "UI/Diagnostics/DiagnosticsReport.h"

#include "Platform/PlatformNames.h"

#include <QStringList>
#include <QVariantMap>

namespace DiagnosticsReport {

namespace {

// Short alias used throughout: the English or the Chinese string, whichever language selects.
QString t(AppLanguage language, const QString &english, const QString &chinese)
{
    return AppLanguages::text(language, english, chinese);
}

// Registered devices over the limit: 2 and 5 with the joiner " of " give "2 of 5"; the screen's
// Chinese joiner gives "2 / 5".
QString devices(const SubscriptionFacts &subscription, const QString &joiner)
{
    return QString::number(subscription.registeredDevices) + joiner +
           QString::number(subscription.deviceLimit);
}

// The engine's build name in the chosen language, shared by the report and the screen.
QString engineValue(AppLanguage language)
{
    return t(language, PlatformNames::engineBuild(), PlatformNames::engineBuildChinese());
}

} // namespace

QString tunnelStatusLabel(TunnelStatus status, AppLanguage language)
{
    // Connecting and reasserting share one label, so both read as a tunnel on its way up.
    switch (status) {
    case TunnelStatus::invalid:
        return t(language, QStringLiteral("not loaded"), QStringLiteral("未加载"));
    case TunnelStatus::disconnected:
        return t(language, QStringLiteral("loaded · idle"), QStringLiteral("已加载 · 空闲"));
    case TunnelStatus::connecting:
    case TunnelStatus::reasserting:
        return t(language, QStringLiteral("loaded · connecting"), QStringLiteral("已加载 · 正在连接"));
    case TunnelStatus::connected:
        return t(language, QStringLiteral("loaded · connected"), QStringLiteral("已加载 · 已连接"));
    case TunnelStatus::disconnecting:
        return t(language, QStringLiteral("loaded · disconnecting"), QStringLiteral("已加载 · 正在断开"));
    }
    // Reached only for a value outside the listed enumerators, since every case above returns.
    return t(language, QStringLiteral("unknown"), QStringLiteral("未知"));
}

QString build(const DiagnosticsInput &input)
{
    const AppLanguage language = input.language;
    // The empty strings become blank lines between sections once joined; the order is fixed: app,
    // engine, state, then logs.
    QStringList lines{
        t(language, QStringLiteral("# quorvane diagnostics"), QStringLiteral("# quorvane 诊断")),
        t(language, QStringLiteral("generated: "), QStringLiteral("生成时间：")) +
            formatRfc3339(input.generatedAt),
        QString(),
        QStringLiteral("## app"),
        QStringLiteral("version: ") + input.appVersion,
        PlatformNames::osNameLower() + QStringLiteral(": ") + input.osVersion,
        QStringLiteral("architecture: ") + PlatformNames::buildProcessor().diagnosticsName,
        QString(),
        QStringLiteral("## engine"),
        QStringLiteral("sing-box: ") + engineValue(language),
        QStringLiteral("tunnel: ") + tunnelStatusLabel(input.tunnelStatus, language),
        QString(),
        QStringLiteral("## state"),
        QStringLiteral("connection: ") + input.connectionState.displayLabel(language),
    };
    // Subscription lines appear only while one is loaded; the report otherwise omits them, whereas
    // sections() shows an unknown row instead.
    if (const auto &subscription = input.subscription) {
        lines << QStringLiteral("subscription: ") + subscription->statusWord(language)
              << QStringLiteral("expires: ") + subscription->expires
              << QStringLiteral("data used: ") + subscription->dataUsed
              << QStringLiteral("devices: ") + devices(*subscription, QStringLiteral(" of "));
    }
    // The heading carries logLimit, giving "## logs (last 200, redacted)", and recentLogs follows
    // as a single item with its own line feeds kept.
    lines << QString() << QStringLiteral("## logs (last %1, redacted)").arg(logLimit) << input.recentLogs;
    // Joining rather than appending line feeds leaves none after the last item.
    return lines.join(QLatin1Char('\n'));
}

// Mirrors build() without the generated time and the logs; the OS name and the sing-box key stay
// untranslated here too.
QList<Section> sections(const DiagnosticsInput &input)
{
    const AppLanguage language = input.language;
    Section app{t(language, QStringLiteral("app"), QStringLiteral("应用")),
                {{t(language, QStringLiteral("version"), QStringLiteral("版本")), input.appVersion},
                 {PlatformNames::osNameLower(), input.osVersion},
                 {t(language, QStringLiteral("architecture"), QStringLiteral("架构")),
                  PlatformNames::buildProcessor().diagnosticsName}}};
    Section engine{t(language, QStringLiteral("engine"), QStringLiteral("引擎")),
                   {{QStringLiteral("sing-box"), engineValue(language)},
                    {t(language, QStringLiteral("tunnel"), QStringLiteral("隧道")),
                     tunnelStatusLabel(input.tunnelStatus, language)}}};
    Section state{t(language, QStringLiteral("state"), QStringLiteral("状态")),
                  {{t(language, QStringLiteral("connection"), QStringLiteral("连接")),
                    input.connectionState.displayLabel(language)}}};
    // Computed once because both branches label the subscription row the same way.
    const QString subscriptionLabel = t(language, QStringLiteral("subscription"), QStringLiteral("订阅"));
    if (const auto &subscription = input.subscription) {
        state.rows << LabeledValue{subscriptionLabel, subscription->statusWord(language)}
                   << LabeledValue{t(language, QStringLiteral("expires"), QStringLiteral("到期")),
                                   subscription->expires}
                   << LabeledValue{t(language, QStringLiteral("data used"), QStringLiteral("已用流量")),
                                   subscription->dataUsed}
                   << LabeledValue{
                          t(language, QStringLiteral("devices"), QStringLiteral("设备")),
                          devices(*subscription, t(language, QStringLiteral(" of "), QStringLiteral(" / ")))};
    } else {
        // Without a subscription the state section still gets this row, so it holds 2 rows,
        // against 5 with a subscription.
        state.rows << LabeledValue{subscriptionLabel,
                                   t(language, QStringLiteral("unknown"), QStringLiteral("未知"))};
    }
    return {app, engine, state};
}

QVariantList toVariantList(const QList<Section> &sections)
{
    QVariantList list;
    for (const Section &section : sections) {
        // Rows go through the global toVariantList for LabeledValue; the :: qualifier is needed
        // because this namespace's own overload would otherwise hide it.
        list.append(QVariantMap{{QStringLiteral("title"), section.title},
                                {QStringLiteral("rows"), ::toVariantList(section.rows)}});
    }
    return list;
}

// The note names the computer in each language through PlatformNames, inserted at %1.
QString redactionNote(AppLanguage language)
{
    return t(
        language,
        QStringLiteral("secrets are redacted before this report leaves %1. tokens, passwords, uuids, and "
                       "full configs are never included.")
            .arg(PlatformNames::yourComputerLower()),
        QStringLiteral("报告离开%1前会先脱敏。令牌、密码、UUID 和完整配置都不会包含在内。")
            .arg(PlatformNames::thisComputerChinese()));
}

} // namespace DiagnosticsReport
