#include "App/DesktopSaveDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>

namespace {

std::optional<QString> chosenPath(const QFileDialog &dialog)
{
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty()) {
        return std::nullopt;
    }
    return chosen.first();
}

} // namespace

void DesktopSaveDialog::choosePath(const QString &proposedName, QObject &asker, Answer answer)
{
    auto *dialog = new QFileDialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    configure(*dialog, proposedName);
    // Modal to the whole application, but shown, not run: exec() would spin an event loop under the
    // handler of the view that asked, which may be deleted meanwhile.
    dialog->setWindowModality(Qt::ApplicationModal);
    const QPointer<QObject> guard(&asker);
    QObject::connect(dialog, &QFileDialog::finished, dialog,
                     [dialog, guard, answer = std::move(answer)](int result) {
                         if (guard) {
                             answer(result == QDialog::Accepted ? chosenPath(*dialog) : std::nullopt);
                         }
                     });
    // Nobody is left to write what would be chosen.
    QObject::connect(&asker, &QObject::destroyed, dialog, &QFileDialog::reject);
    dialog->show();
}

void DesktopSaveDialog::configure(QFileDialog &dialog, const QString &proposedName)
{
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Not the plain-text type's filter: it also offers whatever the system files under that type ("*.asc",
    // "*,v"), where a report has no business.
    dialog.setNameFilter(QStringLiteral("*.txt"));
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists()) {
        folder = QDir::homePath();
    }
    dialog.setDirectory(folder);
    dialog.selectFile(proposedName);
}
