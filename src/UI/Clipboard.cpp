#include "UI/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

class SystemClipboard final : public Clipboard
{
public:
    void setText(const QString &text) override
    {
        // Replacing the content drops every earlier format, so no older image or rich text stays behind.
        QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
    }
};

} // namespace

Clipboard &Clipboard::system()
{
    static SystemClipboard clipboard;
    return clipboard;
}
