#pragma once

#include <QString>

// The general clipboard as the views use it: its contents replaced by one plain text.
class Clipboard
{
public:
    virtual ~Clipboard() = default;
    // Clears the clipboard, then puts text on it as plain text.
    virtual void setText(const QString &text) = 0;

    // The desktop's clipboard.
    static Clipboard &system();
};
