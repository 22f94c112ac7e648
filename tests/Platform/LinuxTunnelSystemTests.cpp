/*
 * Tests LinuxTunnelSystem on a connection that was never opened, so no provider can be reached:
 * profiles are saved to and loaded from a JSON file in a tunnel folder, and starts and activation
 * requests fail on their own. The checks cover exact round trips of profile fields, file and
 * folder permissions, how unreadable files are set aside, refusal of disabled profiles, and how
 * tunnelErrorFromBusReply turns bus error replies into TunnelError domains and texts. errorOf
 * turns a stored exception back into the TunnelError it holds.
 */
#include "Platform/LinuxTunnelSystem.h"
#include "support/AsyncTest.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class LinuxTunnelSystemTest : public ::testing::Test
{
protected:
    // The tunnel folder does not exist at first, so the first save has to create it.
    QString path() const { return dir.path() + QStringLiteral("/tunnel/profiles.json"); }

    QTemporaryDir dir;
    // A bus nobody is connected to: no provider anywhere.
    LinuxTunnelSystem system{path(), QDBusConnection(QStringLiteral("qv-tests-no-bus"))};
};

// Rethrows the stored exception and returns it as a TunnelError; an exception of any other type
// propagates out of the call.
TunnelError errorOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const TunnelError &e) {
        return e;
    }
}

} // namespace

TEST_F(LinuxTunnelSystemTest, ProfilesSurviveSaveAndReloadExactly)
{
    auto profile = system.makeProfile();
    // An unsaved profile has no identifier and an invalid session; saving gives it both.
    EXPECT_TRUE(profile->identifier().isEmpty());
    EXPECT_EQ(profile->connection()->status(), TunnelStatus::invalid);
    profile->localizedDescription = QStringLiteral("quorvane VPN");
    profile->isEnabled = true;
    TunnelProviderProtocol protocol;
    protocol.providerBundleIdentifier = QStringLiteral("com.quorvane.client.tunnel");
    protocol.serverAddress = QStringLiteral("srv-1");
    // The bytes must come back exactly: 9 of them, the 7 of {"a":1} then a NUL and 0xff, which is
    // not valid UTF-8; the string "true" must stay a string beside the bool false.
    protocol.providerConfiguration = ProviderConfiguration{
        {"singBoxConfig", QByteArray("{\"a\":1}\x00\xff", 9)},
        {"empty", QByteArray()},
        {"text", QStringLiteral("true")},
        {"detailedLogs", false},
    };
    protocol.includeAllNetworks = true;
    protocol.excludeLocalNetworks = false;
    profile->protocolConfiguration = protocol;
    ASSERT_TRUE(runTask(system.saveProfile(profile)).value);
    EXPECT_FALSE(profile->identifier().isEmpty());
    EXPECT_EQ(profile->connection()->status(), TunnelStatus::disconnected);

    // A second profile without a protocol keeps that absence.
    auto bare = system.makeProfile();
    bare->localizedDescription = QStringLiteral("other");
    ASSERT_TRUE(runTask(system.saveProfile(bare)).value);

    // Owner-only, and nothing left beside it from the atomic write.
    struct stat info
    {};
    // Only the permission bits are compared: 0600 for the file and 0700 for its folder.
    ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(dir.path() + QStringLiteral("/tunnel")).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(QDir(dir.path() + QStringLiteral("/tunnel")).entryList(QDir::Files),
              QStringList{"profiles.json"});

    // Each load gives new objects with new sessions, in the saved order.
    LinuxTunnelSystem reopened(path(), QDBusConnection(QStringLiteral("qv-tests-no-bus")));
    // reopened reads the same file through a separate system, twice.
    const TunnelProfileList loaded = runTask(reopened.loadAllProfiles()).get();
    const TunnelProfileList again = runTask(reopened.loadAllProfiles()).get();
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_NE(loaded[0].get(), again[0].get());
    EXPECT_NE(loaded[0]->connection(), again[0]->connection());
    EXPECT_EQ(loaded[0]->identifier(), profile->identifier());
    EXPECT_EQ(loaded[0]->localizedDescription, QStringLiteral("quorvane VPN"));
    EXPECT_TRUE(loaded[0]->isEnabled);
    EXPECT_EQ(loaded[0]->protocolConfiguration, protocol);
    // The profile saved without a protocol loads with none, not with an empty one.
    EXPECT_EQ(loaded[1]->protocolConfiguration, std::nullopt);

    // Reload brings back the saved values; removal forgets the profile.
    profile->protocolConfiguration->serverAddress = QStringLiteral("changed in memory");
    // Reloading rereads the file and overwrites the in-memory change.
    ASSERT_TRUE(runTask(system.reloadProfile(profile)).value);
    EXPECT_EQ(profile->protocolConfiguration, protocol);
    // loaded[1] came from reopened but is removed through system; both work on the same file.
    ASSERT_TRUE(runTask(system.removeProfile(loaded[1])).value);
    EXPECT_EQ(runTask(system.loadAllProfiles()).get().size(), 1u);
    // again[1] is the removed profile, so reloading it fails.
    EXPECT_TRUE(runTask(system.reloadProfile(again[1])).threw<TunnelError>());
}

TEST_F(LinuxTunnelSystemTest, UnreadableOrUnwritablePreferencesAreCode5)
{
    QDir().mkpath(dir.path() + QStringLiteral("/tunnel"));
    QFile file(path());
    // Each case reads but cannot be used: a profile with only an identifier, bytes that are not
    // JSON, and profiles as an object instead of an array.
    for (const QByteArray &contents : {QByteArray("{\"profiles\":[{\"identifier\":\"A\"}]}"),
                                       QByteArray("not json"), QByteArray("{\"profiles\":{}}")}) {
        SCOPED_TRACE(contents.toStdString());
        // WriteOnly creates the file anew each round, since the previous round's file was moved
        // aside.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        file.close();
        auto outcome = runTask(system.loadAllProfiles());
        ASSERT_TRUE(outcome.threw<TunnelError>());
        EXPECT_EQ(errorOf(outcome.error).code(), TunnelError::configurationReadWriteFailed);
        EXPECT_EQ(errorOf(outcome.error).domain(), TunnelError::vpnErrorDomain);

        // The file is kept aside, owner-only, and the next load starts afresh instead of failing for ever.
        const QStringList aside = QDir(dir.path() + QStringLiteral("/tunnel"))
                                      .entryList({QStringLiteral("profiles.json.corrupt.*")});
        // Exactly one copy is aside, since the previous round's copy was removed at the end of
        // that round.
        ASSERT_EQ(aside.size(), 1);
        const QString asidePath = dir.path() + QStringLiteral("/tunnel/") + aside.first();
        struct stat info
        {};
        ASSERT_EQ(::stat(QFile::encodeName(asidePath).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        QFile::remove(asidePath);
        // With the bad file moved away the load succeeds and finds no profiles.
        EXPECT_TRUE(runTask(system.loadAllProfiles()).get().empty());
    }

    // A folder that cannot be made.
    LinuxTunnelSystem blocked(path() + QStringLiteral("/below-a-file/profiles.json"),
                              QDBusConnection(QStringLiteral("qv-tests-no-bus")));
    // An empty file now sits at path(), which blocked's path treats as a folder, so that folder
    // cannot be made.
    QFile::remove(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    auto profile = blocked.makeProfile();
    // The save fails with the same read/write code as an unreadable file.
    const auto saved = runTask(blocked.saveProfile(profile));
    ASSERT_TRUE(saved.threw<TunnelError>());
    EXPECT_EQ(errorOf(saved.error).code(), TunnelError::configurationReadWriteFailed);
}

TEST_F(LinuxTunnelSystemTest, WithoutAProviderActivationFailsLaterAndStartsAreRefused)
{
    std::optional<TunnelSystem::ActivationAnswer> answer;
    system.submitActivationRequest(QStringLiteral("com.quorvane.client.tunnel"),
                                   [&](const TunnelSystem::ActivationAnswer &a) { answer = a; });
    // The answer is not given during the call; it arrives later while waitUntil runs.
    EXPECT_FALSE(answer);
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(answer->kind, TunnelSystem::ActivationAnswer::Kind::failed);
    EXPECT_EQ(
        answer->error->localizedDescription(),
        QStringLiteral("The tunnel provider com.quorvane.client.tunnel is not running or not installed."));

    auto profile = system.makeProfile();
    profile->isEnabled = true;
    profile->protocolConfiguration = TunnelProviderProtocol{};
    ASSERT_TRUE(runTask(system.saveProfile(profile)).value);
    // No provider is reachable, so the start fails; stopping and fetching the last error do not
    // throw and give nothing.
    EXPECT_TRUE(runTask(profile->connection()->startTunnel()).threw<TunnelError>());
    profile->connection()->stopTunnel();
    EXPECT_EQ(runTask(profile->connection()->fetchLastDisconnectError()).get(), std::nullopt);

    // A disabled profile is refused before the provider is asked.
    profile->isEnabled = false;
    // Saving again stores the disabled flag that the start then checks.
    ASSERT_TRUE(runTask(system.saveProfile(profile)).value);
    const auto refused = runTask(profile->connection()->startTunnel());
    ASSERT_TRUE(refused.threw<TunnelError>());
    EXPECT_EQ(errorOf(refused.error).code(), TunnelError::configurationDisabled);
}

TEST(LinuxTunnelSystemBusErrors, TextsSayWhetherTheProviderIsMissingSilentOrRefusing)
{
    const QString missing =
        QStringLiteral("The tunnel provider com.quorvane.client.tunnel is not running or not installed.");
    const QString silent = QStringLiteral("The tunnel provider com.quorvane.client.tunnel did not answer.");
    const struct
    {
        QDBusMessage reply;
        QString domain;
        QString description;
    } cases[] = {
        {QDBusMessage::createError(QDBusError::ServiceUnknown, "no owner"), TunnelError::busErrorDomain,
         missing},
        {QDBusMessage::createError(QDBusError::NoReply, "no reply"), TunnelError::busErrorDomain, silent},
        {QDBusMessage::createError(QDBusError::Timeout, "timed out"), TunnelError::busErrorDomain, silent},
        {QDBusMessage::createError(QDBusError::AccessDenied, "denied by policy"), TunnelError::busErrorDomain,
         QStringLiteral("denied by policy")},
        {QDBusMessage::createError(QStringLiteral("com.quorvane.client.tunnel.Error.StartRefused"),
                                   QStringLiteral("a tunnel is already running")),
         TunnelError::providerErrorDomain, QStringLiteral("a tunnel is already running")},
    };
    for (const auto &c : cases) {
        // ServiceUnknown gives the missing text, NoReply and Timeout the silent one, other bus
        // errors keep their own message in the bus domain, and an error name of the provider's own
        // moves to the provider domain with its message.
        const TunnelError error = tunnelErrorFromBusReply(c.reply);
        EXPECT_EQ(error.domain(), c.domain) << c.reply.errorName().toStdString();
        EXPECT_EQ(error.localizedDescription(), c.description) << c.reply.errorName().toStdString();
    }
}
