#pragma once

#include "UI/Desktop/SaveDialog.h"

class QFileDialog;

// The desktop's application-modal save dialog for plain-text files. Needs a QApplication; the program
// installs it with SaveDialog::setCurrent() at start. Built apart from the core, which does not link Qt
// Widgets.
class DesktopSaveDialog final : public SaveDialog
{
public:
    void choosePath(const QString &proposedName, QObject &asker, Answer answer) override;

    // Plain-text files only, saving, with proposedName filled in, in the user's documents folder.
    static void configure(QFileDialog &dialog, const QString &proposedName);
};
