/*
 * Reads and writes AppState's user settings under fixed keys, each getter supplying its own
 * default when a key is absent. Writes go through setBoolSetting or setTextSetting, which read the
 * value as it stands, write the new one and emit the given change signal only when the value
 * differs. Some setters add signals for properties derived from the setting: the language setting
 * for the resolved language and the connection label, the preferred id for the selected server.
 */
#include "App/AppState.h"

#include "Platform/SettingsStore.h"

// The user settings live only in the settings store: every read goes to it, so a value written by anyone
// else shows at once, and every write goes to it.
namespace {

namespace Key {
const QString launchAtLogin = QStringLiteral("launchAtLogin");
const QString autoConnectOnLaunch = QStringLiteral("autoConnectOnLaunch");
const QString autoReconnect = QStringLiteral("autoReconnect");
const QString showDetailedLogs = QStringLiteral("showDetailedLogs");
const QString appLanguage = QStringLiteral("appLanguage");
const QString protocolMode = QStringLiteral("protocolMode");
const QString preferredServerID = QStringLiteral("preferredServerID");
const QString hasOnboarded = QStringLiteral("hasOnboarded");
} // namespace Key

const QString systemLanguage = QStringLiteral("system");
const QString automaticProtocol = QStringLiteral("auto");

} // namespace

bool AppState::setBoolSetting(const QString &key, bool defaultValue, bool value, void (AppState::*changed)())
{
    const bool before = m_settings.boolValue(key, defaultValue);
    // Written even when equal, so an absent key becomes explicitly stored. The comparison uses the
    // value with the default applied, so writing false over an absent launchAtLogin emits nothing.
    m_settings.setValue(key, value);
    if (before == value) {
        return false;
    }
    // Emits the signal passed in as a pointer to member.
    emit(this->*changed)();
    return true;
}

bool AppState::setTextSetting(const QString &key, const QString &defaultValue, const QString &value,
                              void (AppState::*changed)())
{
    const QString before = m_settings.stringValue(key, defaultValue);
    m_settings.setValue(key, value);
    if (before == value) {
        return false;
    }
    emit(this->*changed)();
    return true;
}

bool AppState::launchAtLogin() const
{
    return m_settings.boolValue(Key::launchAtLogin, false);
}

void AppState::setLaunchAtLogin(bool value)
{
    // Every call clears this flag first, with its own signal, even when the stored value itself
    // does not change.
    if (m_launchAtLoginPathRefused) {
        m_launchAtLoginPathRefused = false;
        emit launchAtLoginPathRefusedChanged();
    }
    setBoolSetting(Key::launchAtLogin, false, value, &AppState::launchAtLoginChanged);
}

bool AppState::autoConnectOnLaunch() const
{
    return m_settings.boolValue(Key::autoConnectOnLaunch, false);
}

void AppState::setAutoConnectOnLaunch(bool value)
{
    setBoolSetting(Key::autoConnectOnLaunch, false, value, &AppState::autoConnectOnLaunchChanged);
}

bool AppState::autoReconnect() const
{
    // Defaults to true, unlike the other boolean settings.
    return m_settings.boolValue(Key::autoReconnect, true);
}

void AppState::setAutoReconnect(bool value)
{
    setBoolSetting(Key::autoReconnect, true, value, &AppState::autoReconnectChanged);
}

bool AppState::showDetailedLogs() const
{
    return m_settings.boolValue(Key::showDetailedLogs, false);
}

void AppState::setShowDetailedLogs(bool value)
{
    setBoolSetting(Key::showDetailedLogs, false, value, &AppState::showDetailedLogsChanged);
}

QString AppState::appLanguageRaw() const
{
    return m_settings.stringValue(Key::appLanguage, systemLanguage);
}

void AppState::setAppLanguageRaw(const QString &value)
{
    // A raw change that resolves to the same language emits only appLanguageRawChanged;
    // languageChanged and the label signal follow only when resolvedLanguage differs.
    const AppLanguage before = resolvedLanguage();
    setTextSetting(Key::appLanguage, systemLanguage, value, &AppState::appLanguageRawChanged);
    if (resolvedLanguage() != before) {
        emit languageChanged();
        emit connectionStateLabelChanged();
    }
}

QString AppState::protocolModeRaw() const
{
    return m_settings.stringValue(Key::protocolMode, automaticProtocol);
}

void AppState::setProtocolModeRaw(const QString &value)
{
    setTextSetting(Key::protocolMode, automaticProtocol, value, &AppState::protocolModeRawChanged);
}

QString AppState::preferredServerID() const
{
    // The default is an empty string, which selectedServer reads as no preference.
    return m_settings.stringValue(Key::preferredServerID);
}

void AppState::setPreferredServerID(const QString &value)
{
    // selectedServer derives from this id, so it is signalled only when the id really changed.
    if (setTextSetting(Key::preferredServerID, QString(), value, &AppState::preferredServerIDChanged)) {
        emit selectedServerChanged();
    }
}

bool AppState::hasOnboarded() const
{
    return m_settings.boolValue(Key::hasOnboarded, false);
}

void AppState::setHasOnboarded(bool value)
{
    setBoolSetting(Key::hasOnboarded, false, value, &AppState::hasOnboardedChanged);
}
