/*
 * Gives the views one clipboard to write to. It is the desktop's clipboard through
 * QGuiApplication, unless another one was installed with setCurrent, which current then returns.
 */
#include "UI/Platform/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

class SystemClipboard final : public Clipboard
{
public:
    void setText(const QString &text) override
    {
        QClipboard *clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(text);
    }
};

} // namespace

Clipboard &Clipboard::system()
{
    static SystemClipboard clipboard;
    return clipboard;
}

namespace {
Clipboard *currentClipboard = nullptr;
}

Clipboard &Clipboard::current()
{
    // A null pointer, the starting value, falls back to the desktop clipboard.
    return currentClipboard ? *currentClipboard : system();
}

void Clipboard::setCurrent(Clipboard *clipboard)
{
    currentClipboard = clipboard;
}
