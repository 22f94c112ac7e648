/*
 * Holds the process-wide save dialog. Until one is installed, a static dialog answers every
 * request at once with no path.
 */
#include "UI/Desktop/SaveDialog.h"

namespace {

class CancellingSaveDialog final : public SaveDialog
{
public:
    void choosePath(const QString &, QObject &, Answer answer) override { answer(std::nullopt); }
};

CancellingSaveDialog cancellingDialog;
SaveDialog *currentDialog = nullptr;

} // namespace

SaveDialog &SaveDialog::current()
{
    return currentDialog ? *currentDialog : cancellingDialog;
}

void SaveDialog::setCurrent(SaveDialog *dialog)
{
    currentDialog = dialog;
}
