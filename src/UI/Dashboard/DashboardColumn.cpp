/*
 * Turns a dashboard snapshot into the main column's texts and flags, picking each phrase from an
 * English and a Chinese form through AppLanguages::text. dashboardColumn combines heroText and
 * feedbackBanner with fields of the snapshot itself. The server label is computed when the
 * snapshot is taken and is only copied through here. systemExtensionGuide depends on the language
 * alone and takes its title and steps from the platform's names.
 */
#include "UI/Dashboard/DashboardColumn.h"

#include "Platform/PlatformNames.h"

using namespace Qt::StringLiterals;

QString heroText(const ConnectionState &state, AppLanguage language)
{
    using K = ConnectionState::Kind;
    // The switch has no default, so the kinds that break share the closing phrase with any value
    // outside the listed cases.
    switch (state.kind()) {
    case K::connected:
        return AppLanguages::text(language, u"you're on the quorvane"_s, u"你已经进入quorvane"_s);
    case K::reconnecting:
    // Every in-progress kind, reconnecting included, shares the same waiting phrase.
    case K::preparing:
    case K::downloadingConfig:
    case K::validatingConfig:
    case K::connecting:
        return AppLanguages::text(language, u"gimme a sec"_s, u"稍等一下"_s);
    case K::failed:
        return AppLanguages::text(language, u"let's try that again"_s, u"我们再试一次"_s);
    case K::loggedOut:
    case K::idle:
    case K::helperRequired:
    case K::disconnecting:
    case K::disconnected:
        break;
    }
    return AppLanguages::text(language, u"ready when you are"_s, u"准备好了就点我"_s);
}

QString currentServerLabel(const ServerChoice &servers, AppLanguage language)
{
    // label gives none only when no server at all is known, and then the generic automatic text
    // fills in.
    return servers.label(language).value_or(
        AppLanguages::text(language, u"auto · pick the fastest"_s, u"自动 · 选择最快线路"_s));
}

FeedbackBanner feedbackBanner(const std::optional<QString> &message, bool isLoading, AppLanguage language)
{
    // A message wins over the refreshing phrase even while loading. With neither loading nor a
    // message, the banner is hidden but still carries the refreshing phrase.
    return {
        .visible = isLoading || message.has_value(),
        .isLoading = isLoading,
        .text =
            message.value_or(AppLanguages::text(language, u"refreshing dashboard…"_s, u"正在刷新主页…"_s)),
    };
}

SystemExtensionGuide systemExtensionGuide(AppLanguage language)
{
    return {
        .title = AppLanguages::text(language, PlatformNames::tunnelApprovalTitle(),
                                    PlatformNames::tunnelApprovalTitleChinese()),
        .instruction = AppLanguages::text(language, PlatformNames::tunnelApprovalSteps(),
                                          PlatformNames::tunnelApprovalStepsChinese()),
        .showsOpenSettings = PlatformNames::hasExtensionSettingsPane,
        .openSettingsLabel = AppLanguages::text(language, u"open settings"_s, u"打开设置"_s),
        .retryLabel = AppLanguages::text(language, u"retry"_s, u"重试"_s),
    };
}

DashboardColumn dashboardColumn(const DashboardSnapshot &snapshot)
{
    return {
        .heroText = heroText(snapshot.connectionState, snapshot.language),
        .userEmail = snapshot.userEmail.value_or(QString()).toLower(),
        .hasUserEmail = snapshot.userEmail.has_value(),
        .banner = feedbackBanner(snapshot.dashboardFeedbackMessage, snapshot.isRefreshingDashboard,
                                 snapshot.language),
        .showsSystemExtensionGuide = snapshot.connectionState.failedAwaitingApproval(),
        .connectionIsConnected = snapshot.connectionState.kind() == ConnectionState::Kind::connected,
        .currentServerLabel = snapshot.currentServerLabel,
    };
}
