/*
 * Tests a per-run demo folder. While it lives, the app's data, profiles, settings, autostart and
 * cache paths all lie inside it, and it carries no group or other permissions; once it goes, those
 * paths and XDG_CONFIG_HOME return to what they were. A second test builds leftover folders in a
 * temporary directory, some with a lock whose holder has exited. It checks that reapLeftovers
 * removes only the demo-named folders whose run has ended.
 */
#include "App/DemoFolder.h"

#include "Core/Utilities/FilePaths.h"
#include "Platform/LinuxTunnelSystem.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(DemoFolderTest, EverythingTheClientWritesGoesIntoAPrivateFolderWhileItLives)
{
    const QString ownData = FilePaths::applicationSupport();
    const QString ownProfiles = LinuxTunnelSystem::defaultProfilesFilePath();
    const QString ownSettings = QSettings().fileName();
    const QByteArray ownConfigHome = qgetenv("XDG_CONFIG_HOME");
    QString folder;
    {
        const auto demo = DemoFolder::make();
        ASSERT_TRUE(demo);
        // The trailing slash keeps a sibling whose name merely begins with the folder's name from
        // passing the prefix checks below.
        folder = demo->path() + QLatin1Char('/');
        // Masking out the user and owner bits must leave nothing, so any group or other permission
        // bit fails this check.
        EXPECT_EQ(QFileInfo(demo->path()).permissions() &
                      ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser | QFile::ReadOwner |
                        QFile::WriteOwner | QFile::ExeOwner),
                  QFile::Permissions());

        const QString written[] = {
            FilePaths::applicationSupport(),
            LinuxTunnelSystem::defaultProfilesFilePath(),
            QSettings().fileName(),
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                QStringLiteral("/autostart"),
            // Qt's shader and QML caches, and the graphics driver's.
            QStandardPaths::writableLocation(QStandardPaths::CacheLocation),
            QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation),
        };
        for (const QString &path : written) {
            EXPECT_TRUE(path.startsWith(folder)) << path.toStdString();
        }
    }

    // The demo object is destroyed at the end of the block, so by here the folder must be removed
    // and every path reverted.
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(FilePaths::applicationSupport(), ownData);
    EXPECT_EQ(LinuxTunnelSystem::defaultProfilesFilePath(), ownProfiles);
    EXPECT_EQ(QSettings().fileName(), ownSettings);
    EXPECT_EQ(qgetenv("XDG_CONFIG_HOME"), ownConfigHome);
}

// What a run killed outright leaves: its folder, whose lock names a process that has gone.
QString leaveDemoFolder(const QString &parent, const char *name, bool runEnded)
{
    const QString folder = QDir(parent).filePath(QString::fromUtf8(name));
    EXPECT_TRUE(QDir().mkpath(folder + "/data/QuorvaneClient"));
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    const QString lock = folder + "/run.lock";
    if (!runEnded) {
        return folder;
    }
    // The child takes the lock and leaves through _exit, which runs no destructors, so the lock
    // file stays behind naming a process that has ended.
    const pid_t child = ::fork();
    if (child == 0) {
        QLockFile runLock(lock);
        ::_exit(runLock.tryLock(0) ? 0 : 1);
    }
    int status = 0;
    // Reaping the child ensures its pid names no live process by the time reapLeftovers examines
    // the lock.
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(QFileInfo::exists(lock));
    return folder;
}

TEST(DemoFolderTest, FoldersOfEndedRunsAreTakenAwayAndNothingElse)
{
    QTemporaryDir temp;
    const QString ended = leaveDemoFolder(temp.path(), "quorvane-demo-ended1", true);
    const QString live = leaveDemoFolder(temp.path(), "quorvane-demo-live01", false);
    QLockFile liveLock(live + "/run.lock");
    ASSERT_TRUE(liveLock.tryLock(0));
    // A run between making its folder and taking its lock.
    const QString starting = leaveDemoFolder(temp.path(), "quorvane-demo-start1", false);
    const QString notDemo = leaveDemoFolder(temp.path(), "quorvane-other-ended", true);
    QString foreign;
    // Only root can hand a folder to another owner, so the foreign case is built only then and
    // stays empty otherwise; the loop below skips empty paths.
    if (::getuid() == 0) {
        foreign = leaveDemoFolder(temp.path(), "quorvane-demo-theirs", true);
        ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
    }

    DemoFolder::reapLeftovers(temp.path());
    EXPECT_FALSE(QFileInfo::exists(ended));
    for (const QString &kept : {live, starting, notDemo, foreign}) {
        if (!kept.isEmpty()) {
            EXPECT_TRUE(QFileInfo::exists(kept + "/data/QuorvaneClient")) << kept.toStdString();
        }
    }

    // A real run's folder counts as live while the run lasts.
    const auto demo = DemoFolder::make();
    ASSERT_TRUE(demo);
    // Reaping the real folder's own parent must leave that folder in place while the demo object
    // still exists.
    DemoFolder::reapLeftovers(QFileInfo(demo->path()).absolutePath());
    EXPECT_TRUE(QFileInfo::exists(demo->path()));
}

} // namespace
