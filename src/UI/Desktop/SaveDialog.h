#pragma once

#include <QString>

#include <functional>
#include <optional>

class QObject;

// The dialog in which the user picks where a plain-text file is saved. It never runs an event loop inside
// the call that shows it: the view that asked may go away while it is up.
class SaveDialog
{
public:
    // The chosen path, or nullopt when the user cancelled or no path came back.
    using Answer = std::function<void(std::optional<QString> path)>;

    virtual ~SaveDialog() = default;
    // Shows the dialog offering plain-text files only, with proposedName filled in, and returns. answer is
    // called once, later or at once. The dialog belongs to asker and closes when asker goes; an answer
    // already on its way may still come, so the caller checks that asker lives.
    virtual void choosePath(const QString &proposedName, QObject &asker, Answer answer) = 0;

    // The process-wide dialog. The application installs the desktop's dialog at start; until then every
    // run counts as cancelled.
    static SaveDialog &current();
    // Replaces the process-wide dialog; nullptr restores the one that always cancels. Not owned.
    static void setCurrent(SaveDialog *dialog);
};
