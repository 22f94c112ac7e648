/*
 * Gives views a replaceable clipboard: current() returns the installed one, or else a static one
 * that writes the desktop clipboard through QGuiApplication.
 */
#include "UI/Desktop/Clipboard.h"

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

Clipboard &systemClipboard()
{
    static SystemClipboard clipboard;
    return clipboard;
}

// Null until setCurrent installs a replacement; the pointer is not owned.
Clipboard *currentClipboard = nullptr;

} // namespace

Clipboard &Clipboard::current()
{
    return currentClipboard ? *currentClipboard : systemClipboard();
}

void Clipboard::setCurrent(Clipboard *clipboard)
{
    currentClipboard = clipboard;
}
