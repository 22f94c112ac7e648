/*
 * Routes URL opening through a replaceable opener, by default the desktop's through
 * QDesktopServices, and decides which service URLs may be opened.
 */
#include "UI/Desktop/UrlOpener.h"

#include <QDesktopServices>

namespace {

class SystemUrlOpener final : public UrlOpener
{
public:
    void open(const QUrl &url) override { QDesktopServices::openUrl(url); }
};

UrlOpener &systemOpener()
{
    static SystemUrlOpener opener;
    return opener;
}

UrlOpener *currentOpener = nullptr;

} // namespace

UrlOpener &UrlOpener::current()
{
    return currentOpener ? *currentOpener : systemOpener();
}

void UrlOpener::setCurrent(UrlOpener *opener)
{
    currentOpener = opener;
}

// Only a valid https URL with a non-empty host passes. The scheme is compared case-insensitively,
// so "HTTPS" also passes.
bool UrlOpener::isOpenableServiceURL(const QUrl &url)
{
    return url.isValid() && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
           !url.host().isEmpty();
}
