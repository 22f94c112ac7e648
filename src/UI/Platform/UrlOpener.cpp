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

bool UrlOpener::isOpenableServiceURL(const QUrl &url)
{
    return url.isValid() && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
           !url.host().isEmpty();
}
