/*
 * Holds the process-wide save dialog as a pointer it does not own. When none is installed, a
 * dialog that always answers nullopt stands in.
 */
#include "UI/Platform/SaveDialog.h"

namespace {

class CancellingSaveDialog final : public SaveDialog
{
public:
    std::optional<QString> choosePath(const QString &) override { return std::nullopt; }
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
