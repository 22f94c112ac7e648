/*
 * Picks the dashboard connect button's look from the connection state and language: three colors,
 * an icon name, a caption and a busy flag. Connected gets its own green look and failed its own
 * red one. Every other kind goes through neutral with the muted colors. The working kinds leave
 * the switch for a busy look captioned with the state's own label.
 */
#include "UI/Dashboard/ConnectionButtonLook.h"

#include "Platform/PlatformNames.h"
#include "UI/Style/Theme.h"

namespace {

using Kind = ConnectionState::Kind;

// Shared by the idle, disconnecting and working kinds; among them only the icon, caption and busy
// flag differ.
ConnectionButtonLook neutral(const QString &iconName, const QString &label, bool busy)
{
    return {Theme::Color::muted3(), Theme::Color::muted2(), QColor(Qt::black), iconName, label, busy};
}

QString failureCaption(const ConnectionState &state, AppLanguage language)
{
    // A failure that waits for the user to approve the tunnel service asks for that approval in
    // the platform's wording, instead of offering a retry.
    if (state.failedAwaitingApproval()) {
        return AppLanguages::text(language, PlatformNames::tunnelServiceApproveAction(),
                                  PlatformNames::tunnelServiceApproveActionChinese());
    }
    return AppLanguages::text(language, QStringLiteral("tap to retry"), QStringLiteral("点击重试"));
}

} // namespace

ConnectionButtonLook ConnectionButtonLook::of(const ConnectionState &state, AppLanguage language)
{
    // Four idle-like kinds below share this caption.
    const QString tapToConnect =
        AppLanguages::text(language, QStringLiteral("tap to connect"), QStringLiteral("点击连接"));
    const Kind kind = state.kind();
    switch (kind) {
    case Kind::connected:
        return {Theme::Color::green(),
                Theme::Color::greenDark(),
                Theme::Color::green(),
                QStringLiteral("bolt.horizontal.fill"),
                AppLanguages::text(language, QStringLiteral("tap to disconnect"), QStringLiteral("点击断开")),
                false};
    case Kind::failed:
        return {Theme::Color::red(),
                Theme::Color::red(),
                Theme::Color::red(),
                QStringLiteral("exclamationmark.triangle.fill"),
                failureCaption(state, language),
                false};
    case Kind::disconnecting:
        return neutral(
            QStringLiteral("stop.fill"),
            AppLanguages::text(language, QStringLiteral("disconnecting…"), QStringLiteral("正在断开…")),
            true);
    case Kind::loggedOut:
    case Kind::idle:
    case Kind::helperRequired:
    case Kind::disconnected:
        return neutral(QStringLiteral("power"), tapToConnect, false);
    case Kind::reconnecting:
    case Kind::preparing:
    case Kind::downloadingConfig:
    case Kind::validatingConfig:
    case Kind::connecting:
        // Every kind is listed so the switch covers them all. These five break out to the busy
        // look after it.
        break;
    }
    // The working states: busy, captioned with the state's own label.
    return neutral(QStringLiteral("arrow.triangle.2.circlepath"), state.displayLabel(language), true);
}
