#pragma once

#include <QUrl>

// Opens addresses in the user's default browser.
class UrlOpener
{
public:
    virtual ~UrlOpener() = default;
    virtual void open(const QUrl &url) = 0;

    // The process-wide opener that views made from QML use: the desktop's own unless replaced.
    static UrlOpener &current();
    // Replaces the process-wide opener (tests, screenshots); nullptr restores the desktop's. Not owned.
    static void setCurrent(UrlOpener *opener);
    // Whether an address that came from the service may be opened: https with a host, nothing else.
    static bool isOpenableServiceURL(const QUrl &url);
};
