/*
 * Maps each connection state kind to a short English or Chinese label and tells which kinds are
 * steps still under way; neither looks at the payload.
 */
#include "Core/Tunnel/ConnectionState.h"

QString ConnectionState::displayLabel(AppLanguage language) const
{
    // AppLanguages::text picks one of the two strings for the given language.
    const auto pick = [language](const char16_t *english, const char16_t *chinese) {
        return AppLanguages::text(language, QString::fromUtf16(english), QString::fromUtf16(chinese));
    };
    switch (m_kind) {
    case Kind::connected:
        return pick(u"connected", u"已连接");
    case Kind::reconnecting:
        return pick(u"reconnecting…", u"正在重新连接…");
    case Kind::failed:
        return pick(u"failed", u"连接失败");
    case Kind::loggedOut:
        return pick(u"signed out", u"已退出");
    case Kind::idle:
        // idle and disconnected share one label, so the text alone cannot tell the initial state
        // from a finished disconnect.
        return pick(u"disconnected", u"未连接");
    case Kind::preparing:
        return pick(u"getting ready…", u"正在准备…");
    case Kind::downloadingConfig:
        return pick(u"fetching config…", u"正在获取配置…");
    case Kind::validatingConfig:
        return pick(u"checking config…", u"正在检查配置…");
    case Kind::helperRequired:
        return pick(u"permission needed", u"需要权限");
    case Kind::connecting:
        return pick(u"connecting…", u"正在连接…");
    case Kind::disconnecting:
        return pick(u"disconnecting…", u"正在断开…");
    case Kind::disconnected:
        return pick(u"disconnected", u"未连接");
    }
    // Only a value outside the enumerators gets here, and it gets an empty label.
    return {};
}

bool ConnectionState::isBusy() const
{
    switch (m_kind) {
    case Kind::reconnecting:
    case Kind::preparing:
    case Kind::downloadingConfig:
    case Kind::validatingConfig:
    case Kind::connecting:
    case Kind::disconnecting:
        return true;
    // connected, failed, loggedOut, idle, helperRequired and disconnected all report false.
    default:
        return false;
    }
}
