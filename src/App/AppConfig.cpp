/*
 * Resolves the API base URL and the web-site origin from the information dictionary, each falling
 * back to a fixed default that is built once as a function-local static.
 */
#include "App/AppConfig.h"

#include "Platform/InfoDictionary.h"

namespace AppConfig {

QUrl apiBaseURL()
{
    if (const auto text = InfoDictionary::string(QStringLiteral("QVAPIBaseURL")); text && !text->isEmpty()) {
        // Only validity is checked here, so any scheme is accepted, unlike the web-site check
        // below.
        const QUrl url(*text, QUrl::StrictMode);
        if (url.isValid()) {
            return url;
        }
    }
    return defaultAPIBaseURL();
}

const QUrl &defaultAPIBaseURL()
{
    static const QUrl url(QStringLiteral("https://api.quorvane.example/api/v1/"));
    return url;
}

QUrl websiteURL()
{
    if (const auto text = InfoDictionary::string(QStringLiteral("QVWebsiteURL")); text && !text->isEmpty()) {
        QUrl url(*text, QUrl::StrictMode);
        // Links built on it are opened in a browser: only a web origin will do.
        if (isWebPage(url)) {
            if (!url.path().endsWith(QLatin1Char('/'))) {
                url.setPath(url.path() + QLatin1Char('/'));
            }
            return url;
        }
    }
    return defaultWebsiteURL();
}

const QUrl &defaultWebsiteURL()
{
    static const QUrl url(QStringLiteral("https://quorvane.example/"));
    return url;
}

bool isWebPage(const QUrl &url)
{
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

QUrl websitePage(const QString &path)
{
    return websiteURL().resolved(QUrl(path));
}

} // namespace AppConfig
