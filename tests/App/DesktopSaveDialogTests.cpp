#include "App/DesktopSaveDialog.h"

#include <QFileDialog>

#include <gtest/gtest.h>

namespace {

TEST(DesktopSaveDialogTest, SavesPlainTextUnderTheProposedName)
{
    QFileDialog dialog;
    DesktopSaveDialog::configure(dialog, QStringLiteral("quorvane-diagnostics-20261212-180102.txt"));
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog.mimeTypeFilters(), QStringList{QStringLiteral("text/plain")});
    EXPECT_EQ(dialog.defaultSuffix(), QStringLiteral("txt"));
    ASSERT_EQ(dialog.selectedFiles().size(), 1);
    EXPECT_TRUE(
        dialog.selectedFiles().first().endsWith(QStringLiteral("/quorvane-diagnostics-20261212-180102.txt")));
}

} // namespace
