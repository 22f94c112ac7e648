#pragma once

#include <QUrl>

// Opens addresses in the user's default browser.
class UrlOpener
{
public:
    virtual ~UrlOpener() = default;
    virtual void open(const QUrl &url) = 0;

    // The desktop's handler.
    static UrlOpener &system();
    // Whether an address that came from the service may be opened: https with a host, nothing else.
    static bool isOpenableServiceURL(const QUrl &url);
};
