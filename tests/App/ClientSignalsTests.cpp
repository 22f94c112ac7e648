#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>

namespace {

// One signal's bit in a mask line of /proc/<pid>/status ("SigIgn:", "SigCgt:"); none while unreadable.
std::optional<bool> inSignalMask(qint64 pid, const QByteArray &field, int signalNumber)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':')) {
            bool parsed = false;
            const qulonglong mask = line.mid(field.size() + 1).trimmed().toULongLong(&parsed, 16);
            return parsed ? std::optional<bool>((mask >> (signalNumber - 1)) & 1U) : std::nullopt;
        }
    }
    return std::nullopt;
}

bool runsTheClient(qint64 pid)
{
    QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(pid));
    return commandLine.open(QIODevice::ReadOnly) && commandLine.readAll().contains("quorvane-client");
}

// Started as `nohup quorvane-client &` is: with hang-ups ignored. Closing that terminal must not end the
// client (and its tunnel); a request to terminate still ends it cleanly.
TEST(ClientSignalsTest, StartedWithHangUpsIgnoredItSurvivesAHangUpAndEndsCleanlyOnTermination)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "TMPDIR"}) {
        environment.insert(QString::fromLatin1(name), home.path());
    }
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // No bus to find or start: the tray and the tunnel provider are not what this is about.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=") + home.path() + QStringLiteral("/no-bus"));
    QProcess client;
    client.setProcessEnvironment(environment);
    client.setProcessChannelMode(QProcess::ForwardedChannels);
    client.start(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"), QStringLiteral("trap '' HUP; exec \"$0\" --demo"),
                  QStringLiteral(QV_CLIENT_PROGRAM)});
    ASSERT_TRUE(client.waitForStarted());
    const qint64 pid = client.processId();

    // Up once its own termination handler is in.
    ASSERT_TRUE(QTest::qWaitFor(
        [pid] { return runsTheClient(pid) && inSignalMask(pid, "SigCgt", SIGTERM) == true; }, 60000));
    EXPECT_EQ(inSignalMask(pid, "SigIgn", SIGHUP), true);
    EXPECT_EQ(inSignalMask(pid, "SigCgt", SIGHUP), false);
    EXPECT_EQ(inSignalMask(pid, "SigCgt", SIGINT), true) << "what was not ignored is still handled";

    // An ignored signal is dropped as it is sent.
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGHUP), 0);
    EXPECT_EQ(client.state(), QProcess::Running);
    EXPECT_EQ(inSignalMask(pid, "SigCgt", SIGTERM), true);

    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGTERM), 0);
    ASSERT_TRUE(client.waitForFinished(60000));
    EXPECT_EQ(client.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(client.exitCode(), 0);
}

} // namespace
