/*
 * Opens addresses through QDesktopServices, or through an opener installed with setCurrent, and
 * decides which addresses from the service may be opened.
 */
#include "UI/Platform/UrlOpener.h"

#include <QDesktopServices>

namespace {

class SystemUrlOpener final : public UrlOpener
{
public:
    void open(const QUrl &url) override { QDesktopServices::openUrl(url); }
};

} // namespace

UrlOpener &UrlOpener::system()
{
    static SystemUrlOpener opener;
    return opener;
}

namespace {
UrlOpener *currentOpener = nullptr;
}

UrlOpener &UrlOpener::current()
{
    return currentOpener ? *currentOpener : system();
}

void UrlOpener::setCurrent(UrlOpener *opener)
{
    currentOpener = opener;
}

bool UrlOpener::isOpenableServiceURL(const QUrl &url)
{
    return url.isValid() && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
           !url.host().isEmpty();
}
