#include "App/SingleInstanceGuard.h"

#include "support/ScopedEnvironmentVariable.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

using Claim = SingleInstanceGuard::Claim;

constexpr uid_t anotherUser = 65534;

class SingleInstanceGuardTests : public ::testing::Test
{
protected:
    QString dataFolder(const char *name) const { return data.filePath(QString::fromUtf8(name)); }

    QTemporaryDir data;
};

QFile::Permissions openToOthers(const QString &path)
{
    return QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                            QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
}

// What a client killed outright leaves behind: a socket file nobody listens on.
void leaveStaleSocket(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    ASSERT_LT(static_cast<std::size_t>(native.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, native.constData(), static_cast<std::size_t>(native.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    ::close(fd);
    ::chmod(native.constData(), 0700);
    ASSERT_TRUE(QFileInfo::exists(path));
}

TEST_F(SingleInstanceGuardTests, ASecondLaunchAsksTheFirstToShowItsWindow)
{
    SingleInstanceGuard first(dataFolder("client"));
    QSignalSpy shown(&first, &SingleInstanceGuard::showRequested);
    ASSERT_EQ(first.claim(), Claim::first);

    SingleInstanceGuard second(dataFolder("client"));
    EXPECT_EQ(second.claim(), Claim::handedOver);
    ASSERT_TRUE(shown.wait(5000));
    EXPECT_EQ(shown.count(), 1);

    // The data folder was made owner-only, and only the owner may reach the first client.
    EXPECT_EQ(openToOthers(dataFolder("client")), QFile::Permissions());
    EXPECT_EQ(openToOthers(first.socketPath()), QFile::Permissions());
}

// A long home folder can make the socket's path longer than a socket address holds.
TEST_F(SingleInstanceGuardTests, ADataFolderLongerThanASocketAddressStillMeetsTheFirstClient)
{
    const QString folder = data.filePath(QString(120, QLatin1Char('l')) + QStringLiteral("/client"));
    ASSERT_GT(QFile::encodeName(folder).size(), static_cast<qsizetype>(sizeof(sockaddr_un::sun_path)));
    SingleInstanceGuard first(folder);
    QSignalSpy shown(&first, &SingleInstanceGuard::showRequested);
    ASSERT_EQ(first.claim(), Claim::first) << first.refusal().toStdString();
    EXPECT_TRUE(QFileInfo(first.socketPath()).exists()) << "the socket sits in the data folder itself";

    SingleInstanceGuard second(folder);
    EXPECT_EQ(second.claim(), Claim::handedOver);
    ASSERT_TRUE(shown.wait(5000));
    EXPECT_EQ(openToOthers(first.socketPath()), QFile::Permissions());
}

TEST_F(SingleInstanceGuardTests, AnotherDataFolderIsAnotherClient)
{
    SingleInstanceGuard own(dataFolder("client"));
    SingleInstanceGuard demo(dataFolder("demo"));
    EXPECT_NE(own.socketPath(), demo.socketPath());
    EXPECT_EQ(own.claim(), Claim::first);
    EXPECT_EQ(demo.claim(), Claim::first);

    // The same folder however it is written.
    SingleInstanceGuard again(dataFolder("client") + "/./");
    EXPECT_EQ(again.socketPath(), own.socketPath());
}

// Qt gives no runtime folder when both $XDG_RUNTIME_DIR and its own stand-in in the temporary folder are
// open to others (or another user made the stand-in first). The key must not fall back to a name relative
// to wherever the client was started.
TEST_F(SingleInstanceGuardTests, LaunchesFromTwoFoldersMeetWhateverTheRuntimeFolder)
{
    QTemporaryDir place;
    const QString runtime = place.filePath("runtime");
    const QString temp = place.filePath("tmp");
    const passwd *user = ::getpwuid(::geteuid());
    ASSERT_NE(user, nullptr);
    const QString standIn = temp + QStringLiteral("/runtime-") + QString::fromLocal8Bit(user->pw_name);
    for (const QString &folder : {runtime, standIn, place.filePath("a"), place.filePath("b")}) {
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    }
    ScopedEnvironmentVariable runtimeVariable("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    ScopedEnvironmentVariable tempVariable("TMPDIR", QFile::encodeName(temp));
    ASSERT_EQ(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation), QString())
        << "Qt takes neither folder";
    const QString startFolder = QDir::currentPath();

    QDir::setCurrent(place.filePath("a"));
    SingleInstanceGuard first(dataFolder("client"));
    QSignalSpy shown(&first, &SingleInstanceGuard::showRequested);
    const Claim firstClaim = first.claim();
    QDir::setCurrent(place.filePath("b"));
    SingleInstanceGuard second(dataFolder("client"));
    const Claim secondClaim = second.claim();
    QDir::setCurrent(startFolder);

    EXPECT_EQ(firstClaim, Claim::first);
    EXPECT_EQ(secondClaim, Claim::handedOver);
    EXPECT_TRUE(shown.wait(5000));
    // Nothing of the guard lands in the start folders.
    EXPECT_TRUE(QDir(place.filePath("a"))
                    .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    EXPECT_TRUE(QDir(place.filePath("b"))
                    .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
}

TEST_F(SingleInstanceGuardTests, ALockThatCannotBeTakenStopsTheClient)
{
    // A data folder whose lock path is longer than the system takes: no lock can be made there, by any
    // user, while the folder itself is fine.
    QString folder = data.path();
    while (folder.size() < PATH_MAX - 14) {
        folder += QLatin1Char('/') +
                  QString(std::min<qsizetype>(250, PATH_MAX - 3 - folder.size()), QLatin1Char('d'));
    }
    ASSERT_TRUE(QDir().mkpath(folder));
    SingleInstanceGuard guard(folder);
    EXPECT_EQ(guard.claim(), Claim::refused);
    EXPECT_TRUE(guard.refusal().contains(guard.lockPath())) << guard.refusal().toStdString();
}

// Entries of another user need a user that can make them.
TEST_F(SingleInstanceGuardTests, AFolderOrSocketOfAnotherUserIsRefused)
{
    if (::getuid() != 0) {
        GTEST_SKIP() << "needs root to make entries owned by another user";
    }
    const QString foreignFolder = dataFolder("foreign");
    ASSERT_TRUE(QDir().mkpath(foreignFolder));
    ASSERT_EQ(::chown(QFile::encodeName(foreignFolder).constData(), anotherUser, anotherUser), 0);
    SingleInstanceGuard inForeignFolder(foreignFolder);
    EXPECT_EQ(inForeignFolder.claim(), Claim::refused);
    EXPECT_TRUE(inForeignFolder.refusal().contains("another user"))
        << inForeignFolder.refusal().toStdString();
    EXPECT_NE(openToOthers(foreignFolder), QFile::Permissions()) << "another user's folder left as it was";

    // Someone else's socket where our client's should be never hears that we were started.
    SingleInstanceGuard first(dataFolder("client"));
    QSignalSpy shown(&first, &SingleInstanceGuard::showRequested);
    ASSERT_EQ(first.claim(), Claim::first);
    ASSERT_EQ(::lchown(QFile::encodeName(first.socketPath()).constData(), anotherUser, anotherUser), 0);
    SingleInstanceGuard second(dataFolder("client"));
    EXPECT_EQ(second.claim(), Claim::refused);
    EXPECT_TRUE(second.refusal().contains("another user")) << second.refusal().toStdString();
    EXPECT_FALSE(shown.wait(100));
}

// What a client killed outright leaves behind as well: its lock, naming a process that has gone.
void leaveStaleLock(const QString &path)
{
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        QLockFile lock(path);
        ::_exit(lock.tryLock(0) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(QFileInfo::exists(path));
}

TEST_F(SingleInstanceGuardTests, WhatAKilledClientLeftIsReplacedAndTheKeyFreedWhenTheFirstEnds)
{
    ASSERT_TRUE(QDir().mkpath(dataFolder("client")));
    {
        SingleInstanceGuard first(dataFolder("client"));
        leaveStaleSocket(first.socketPath());
        leaveStaleLock(first.lockPath());
        ASSERT_EQ(first.claim(), Claim::first);

        SingleInstanceGuard second(dataFolder("client"));
        QSignalSpy shown(&first, &SingleInstanceGuard::showRequested);
        EXPECT_EQ(second.claim(), Claim::handedOver);
        EXPECT_TRUE(shown.wait(5000));
    }

    SingleInstanceGuard next(dataFolder("client"));
    EXPECT_EQ(next.claim(), Claim::first);
}

} // namespace
