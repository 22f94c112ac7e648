#include "App/DesktopSaveDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

std::optional<QString> DesktopSaveDialog::choosePath(const QString &proposedName)
{
    QFileDialog dialog;
    configure(dialog, proposedName);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty()) {
        return std::nullopt;
    }
    return chosen.first();
}

void DesktopSaveDialog::configure(QFileDialog &dialog, const QString &proposedName)
{
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setMimeTypeFilters({QStringLiteral("text/plain")});
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists()) {
        folder = QDir::homePath();
    }
    dialog.setDirectory(folder);
    dialog.selectFile(proposedName);
}
