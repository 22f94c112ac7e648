#include "App/DemoFolder.h"

#include "Core/Utilities/FilePaths.h"
#include "Platform/LinuxTunnelSystem.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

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
        folder = demo->path() + QLatin1Char('/');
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
        };
        for (const QString &path : written) {
            EXPECT_TRUE(path.startsWith(folder)) << path.toStdString();
        }
    }

    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(FilePaths::applicationSupport(), ownData);
    EXPECT_EQ(LinuxTunnelSystem::defaultProfilesFilePath(), ownProfiles);
    EXPECT_EQ(QSettings().fileName(), ownSettings);
    EXPECT_EQ(qgetenv("XDG_CONFIG_HOME"), ownConfigHome);
}

} // namespace
