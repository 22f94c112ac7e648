#pragma once

#include <QString>

#include <optional>

// The modal dialog in which the user picks where a plain-text file is saved.
class SaveDialog
{
public:
    virtual ~SaveDialog() = default;
    // Runs the dialog offering plain-text files only, with proposedName filled in. The chosen path, or
    // nullopt when the user cancelled or no path came back.
    virtual std::optional<QString> choosePath(const QString &proposedName) = 0;

    // The process-wide dialog. The application installs the desktop's dialog at start; until then every
    // run counts as cancelled.
    static SaveDialog &current();
    // Replaces the process-wide dialog; nullptr restores the one that always cancels. Not owned.
    static void setCurrent(SaveDialog *dialog);
};
