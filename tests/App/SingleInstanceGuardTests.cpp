#include "App/SingleInstanceGuard.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

namespace {

using Claim = SingleInstanceGuard::Claim;

class SingleInstanceGuardTests : public ::testing::Test
{
protected:
    QString dataFolder(const char *name) const { return data.filePath(QString::fromUtf8(name)); }

    QTemporaryDir runtime;
    QTemporaryDir data;
};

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
    ASSERT_TRUE(QFileInfo::exists(path));
}

TEST_F(SingleInstanceGuardTests, ASecondLaunchAsksTheFirstToShowItsWindow)
{
    SingleInstanceGuard first(dataFolder("client"), runtime.path());
    QSignalSpy shown(&first, &SingleInstanceGuard::showRequested);
    ASSERT_EQ(first.claim(), Claim::first);

    SingleInstanceGuard second(dataFolder("client"), runtime.path());
    EXPECT_EQ(second.claim(), Claim::handedOver);
    ASSERT_TRUE(shown.wait(5000));
    EXPECT_EQ(shown.count(), 1);

    // Only the owner may reach the first client.
    const QFileInfo socket(first.socketPath());
    EXPECT_EQ(socket.permissions() &
                  (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
}

TEST_F(SingleInstanceGuardTests, AnotherDataFolderIsAnotherClient)
{
    SingleInstanceGuard own(dataFolder("client"), runtime.path());
    SingleInstanceGuard demo(dataFolder("demo"), runtime.path());
    EXPECT_NE(own.socketPath(), demo.socketPath());
    EXPECT_EQ(own.claim(), Claim::first);
    EXPECT_EQ(demo.claim(), Claim::first);

    // The same folder however it is written; another user is another key.
    const QString folder = dataFolder("client");
    EXPECT_EQ(SingleInstanceGuard::keyName(1000, folder), SingleInstanceGuard::keyName(1000, folder + "/./"));
    EXPECT_NE(SingleInstanceGuard::keyName(1000, folder), SingleInstanceGuard::keyName(1001, folder));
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
    {
        SingleInstanceGuard first(dataFolder("client"), runtime.path());
        leaveStaleSocket(first.socketPath());
        leaveStaleLock(first.socketPath() + QStringLiteral(".lock"));
        ASSERT_EQ(first.claim(), Claim::first);

        SingleInstanceGuard second(dataFolder("client"), runtime.path());
        QSignalSpy shown(&first, &SingleInstanceGuard::showRequested);
        EXPECT_EQ(second.claim(), Claim::handedOver);
        EXPECT_TRUE(shown.wait(5000));
    }

    SingleInstanceGuard next(dataFolder("client"), runtime.path());
    EXPECT_EQ(next.claim(), Claim::first);
}

} // namespace
