#include "App/AppConfig.h"

#include "Platform/InfoDictionary.h"

namespace AppConfig {

QUrl apiBaseURL()
{
    if (const auto text = InfoDictionary::string(QStringLiteral("QVAPIBaseURL")); text && !text->isEmpty()) {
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

} // namespace AppConfig
