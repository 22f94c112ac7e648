#pragma once

#include <QString>

// The general clipboard as the views use it: its contents replaced by one plain text.
class Clipboard
{
public:
    virtual ~Clipboard() = default;
    // Clears the clipboard, then puts text on it as plain text.
    virtual void setText(const QString &text) = 0;

    // The process-wide clipboard that views made from QML use: the desktop's own unless replaced.
    static Clipboard &current();
    // Replaces the process-wide clipboard (tests, screenshots); nullptr restores the desktop's. Not owned.
    static void setCurrent(Clipboard *clipboard);
};
