#pragma once

#include <QString>

// The system clipboard as the views use it: replace its content with one text. Injected so that tests
// read what a view copied without touching the desktop's clipboard.
class Clipboard
{
public:
    virtual ~Clipboard() = default;

    virtual void setText(const QString &text) = 0;

    // The desktop's clipboard (QGuiApplication's).
    static Clipboard &system();
};
