/*
 * Opens website pages, and starts the launch-time automatic connection at most once per AppState.
 */
#include "App/AppState.h"

#include "App/AppConfig.h"

void AppState::openWebsitePage(const QString &path)
{
    const QUrl page = websitePage(path);
    // Any URL AppConfig::isWebPage rejects is dropped.
    if (AppConfig::isWebPage(page)) {
        m_openURL(page);
    }
}

void AppState::startLaunchAutoConnect()
{
    if (m_didStartLaunchAutoConnect) {
        return;
    }
    m_didStartLaunchAutoConnect = true;
    startAutoConnect();
}
