/*
 * Tests a save-dialog helper. configure() sets up a Qt file dialog to save plain .txt files under
 * a proposed name. choosePath() shows an application-modal dialog and returns at once, calling
 * back from the dialog's accept only while the asking object lives.
 */
#include "App/DesktopSaveDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace {

TEST(DesktopSaveDialogTest, SavesPlainTextUnderTheProposedName)
{
    QFileDialog dialog;
    DesktopSaveDialog::configure(dialog, QStringLiteral("quorvane-diagnostics-20261212-180102.txt"));
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog.nameFilters(), QStringList{QStringLiteral("*.txt")});
    EXPECT_EQ(dialog.selectedNameFilter(), QStringLiteral("*.txt"));
    EXPECT_EQ(dialog.defaultSuffix(), QStringLiteral("txt"));
    // Exactly one file is preselected, and its path ends with the proposed name after a slash.
    ASSERT_EQ(dialog.selectedFiles().size(), 1);
    EXPECT_TRUE(
        dialog.selectedFiles().first().endsWith(QStringLiteral("/quorvane-diagnostics-20261212-180102.txt")));
}

// Returns the first visible file dialog among the top-level widgets, or null when none is shown.
QFileDialog *shownDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QFileDialog *>(widget); dialog && dialog->isVisible()) {
            return dialog;
        }
    }
    return nullptr;
}

// Shown, not run: the call returns with the dialog up, and the answer comes from the dialog's own end.
TEST(DesktopSaveDialogTest, ReturnsWithTheDialogUpAndAnswersOnlyWhileTheAskerLives)
{
    QTemporaryDir folder;
    std::vector<std::optional<QString>> answers;
    const auto record = [&answers](std::optional<QString> path) { answers.push_back(std::move(path)); };
    DesktopSaveDialog desktop;

    QObject asker;
    desktop.choosePath(QStringLiteral("report.txt"), asker, record);
    QPointer<QFileDialog> dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(answers.empty());
    dialog->selectFile(folder.filePath(QStringLiteral("report.txt")));
    // Accepting delivers the chosen path to the callback before invokeMethod returns, so the
    // answer is checked straight after.
    QMetaObject::invokeMethod(dialog, "accept");
    ASSERT_EQ(answers.size(), 1U);
    EXPECT_EQ(answers.front(), folder.filePath(QStringLiteral("report.txt")));
    // Posted deferred deletes run here, so a dialog removed with deleteLater is gone and the
    // QPointer turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(dialog, nullptr);

    // The asker goes while the dialog is up: the dialog goes with it and nobody is answered.
    auto goingAsker = std::make_unique<QObject>();
    desktop.choosePath(QStringLiteral("report.txt"), *goingAsker, record);
    dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    // Destroying the asker must close the dialog with no answer, so answers stays at the single
    // entry from before.
    goingAsker.reset();
    EXPECT_FALSE(dialog && dialog->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(dialog, nullptr);
    EXPECT_EQ(answers.size(), 1U);
}

} // namespace
