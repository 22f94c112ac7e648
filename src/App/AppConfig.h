#pragma once

#include <QUrl>

// Decides the service's API base URL and the origin of its web site.
namespace AppConfig {

// The information dictionary's "QVAPIBaseURL" when it is non-empty text that parses as a URL, else the
// default. Evaluated on every call.
QUrl apiBaseURL();
// The service's own API base URL, made once on first use.
const QUrl &defaultAPIBaseURL();

// The information dictionary's "QVWebsiteURL" when it is non-empty text that parses as an https URL with a
// host, else the default; always ending in "/". Evaluated on every call.
QUrl websiteURL();
const QUrl &defaultWebsiteURL();
// A valid https address with a host: the only kind of link from configuration or the service that the
// client hands to the desktop to open.
bool isWebPage(const QUrl &url);
// The page at path (without a leading slash) on the web site.
QUrl websitePage(const QString &path);

} // namespace AppConfig
