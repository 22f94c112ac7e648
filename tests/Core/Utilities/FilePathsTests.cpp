/*
 * Tests where the application's data directory is placed and how ensureDirectories builds it. A
 * fixture points HOME and XDG_DATA_HOME into a temporary directory and restores them afterwards,
 * so each test sees a fresh tree. The permissions helper reads the real mode bits with stat to
 * check that created or existing directories end up owner-only, while a file in a directory's
 * place keeps its mode.
 */
#include "Core/Utilities/FilePaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Returns only the permission and special bits (mask 07777) of path, or 0 when stat fails, so a
// missing path never matches an expected mode such as 0700.
mode_t permissions(const QString &path)
{
    struct stat info
    {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return 0;
    }
    return info.st_mode & 07777;
}

class FilePathsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        savedHome = qgetenv("HOME");
        savedDataHome = qgetenv("XDG_DATA_HOME");
        // Whether XDG_DATA_HOME existed is kept apart from its value, because qgetenv gives an
        // empty value for both an empty and an unset variable, and TearDown restores the two cases
        // differently.
        hadDataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        // Neither home nor data exists yet; only ensureDirectories is expected to create anything
        // under them.
        qputenv("HOME", QFile::encodeName(temp.filePath("home")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(temp.filePath("data")));
    }
    void TearDown() override
    {
        qputenv("HOME", savedHome);
        if (hadDataHome) {
            qputenv("XDG_DATA_HOME", savedDataHome);
        } else {
            qunsetenv("XDG_DATA_HOME");
        }
    }

    QTemporaryDir temp;
    QByteArray savedHome, savedDataHome;
    bool hadDataHome = false;
};

TEST_F(FilePathsTest, LocationFollowsXdgDataHomeElseHome)
{
    EXPECT_EQ(FilePaths::applicationSupport(), temp.filePath("data/QuorvaneClient"));
    qunsetenv("XDG_DATA_HOME");
    EXPECT_EQ(FilePaths::applicationSupport(), temp.filePath("home/.local/share/QuorvaneClient"));
    // A relative value is not a valid XDG directory.
    qputenv("XDG_DATA_HOME", "relative/data");
    EXPECT_EQ(FilePaths::applicationSupport(), temp.filePath("home/.local/share/QuorvaneClient"));
    // Reading the location creates nothing.
    EXPECT_FALSE(QFileInfo::exists(temp.filePath("home/.local")));
}

TEST_F(FilePathsTest, EnsureDirectoriesCreatesTheTreeOwnerOnly)
{
    const QString root = FilePaths::ensureDirectories();
    EXPECT_EQ(root, temp.filePath("data/QuorvaneClient"));
    for (const QString &path : {root, root + "/config", root + "/logs", root + "/cache"}) {
        EXPECT_TRUE(QFileInfo(path).isDir()) << path.toStdString();
        EXPECT_EQ(permissions(path), 0700u) << path.toStdString();
    }
    // Running it again changes nothing.
    EXPECT_EQ(FilePaths::ensureDirectories(), root);
    EXPECT_EQ(permissions(root + "/cache"), 0700u);
}

TEST_F(FilePathsTest, EnsureDirectoriesNarrowsWhatExistsAndReplacesNothing)
{
    const QString root = temp.filePath("data/QuorvaneClient");
    ASSERT_TRUE(QDir().mkpath(root + "/logs"));
    // Both directories start group- and world-readable (0755) so the test can see
    // ensureDirectories narrow them to 0700 instead of leaving existing directories alone.
    ASSERT_EQ(::chmod(QFile::encodeName(root).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(root + "/logs").constData(), 0755), 0);
    // A regular file where "config" belongs is someone else's: it stays a file, its mode untouched.
    QFile file(root + "/config");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    ASSERT_EQ(::chmod(QFile::encodeName(root + "/config").constData(), 0644), 0);

    FilePaths::ensureDirectories();

    EXPECT_EQ(permissions(root), 0700u);
    EXPECT_EQ(permissions(root + "/logs"), 0700u);
    EXPECT_TRUE(QFileInfo(root + "/config").isFile());
    EXPECT_EQ(permissions(root + "/config"), 0644u);
    EXPECT_TRUE(QFileInfo(root + "/cache").isDir());
}

} // namespace
