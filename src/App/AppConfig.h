#pragma once

#include <QUrl>

// Decides the service's API base URL.
namespace AppConfig {

// The information dictionary's "QVAPIBaseURL" when it is non-empty text that parses as a URL, else the
// default. Evaluated on every call.
QUrl apiBaseURL();
// The service's own API base URL, made once on first use.
const QUrl &defaultAPIBaseURL();

} // namespace AppConfig
