/*
 * Drives LinuxTunnelSystem against a provider on the session bus whose every reply the test
 * scripts, to check the client's limits: status questions go out together, calls to a silent
 * provider end after the client's timeouts, replies of the wrong type or shape are refused rather
 * than coerced, and provider texts are cut to a fixed length. ScriptedProvider takes the
 * provider's bus name and either answers each call through a per-method function or keeps it in
 * held, where a test can answer it later through providerBus. Profiles are first saved by a system
 * that reaches no bus, then loaded by a client on the session bus.
 */
#include "Platform/LinuxTunnelProviderBus.h"
#include "Platform/LinuxTunnelSystem.h"
#include "support/AsyncTest.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace std::chrono_literals;
namespace Bus = LinuxTunnelProviderBus;

// A provider whose every answer the test writes: any reply, of any type, or none at all (the call is held).
class ScriptedProvider : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.quorvane.client.tunnel.Provider")

public:
    using Answer = std::function<QDBusMessage(const QDBusMessage &call)>;

    // By method name; a method without an answer holds its calls.
    QMap<QString, Answer> answers;
    // Calls without an answer, in arrival order; each stays unreplied until a test sends a reply
    // built from it, and heldCalls() counts them by method name.
    std::vector<QDBusMessage> held;

    int heldCalls(const QString &method) const
    {
        return int(std::count_if(held.begin(), held.end(),
                                 [&](const QDBusMessage &call) { return call.member() == method; }));
    }

public slots:
    // A slot's return value is never sent: respond() marks the reply as delayed, so only the
    // scripted answer, or none, reaches the caller. The signatures fix the exported method names
    // and argument types.
    QString Activate(const QString &) { return respond(), QString(); }
    void Start(const QString &, const QVariantMap &) { respond(); }
    void Stop(const QString &) { respond(); }
    int Status(const QString &) { return respond(), 0; }
    bool LastDisconnectError(const QString &, QString &, int &, QString &) { return respond(), false; }

private:
    void respond()
    {
        // Without this Qt would send the slot's default return value as soon as the slot returned.
        setDelayedReply(true);
        const auto answer = answers.constFind(message().member());
        // A held call keeps its QDBusMessage so that a reply can later be made from it with
        // createReply.
        if (answer == answers.constEnd()) {
            held.push_back(message());
        } else {
            // The answer goes out on the connection the call arrived on, which is providerBus.
            connection().send((*answer)(message()));
        }
    }
};

namespace {

// The arguments keep their Qt types, so a test can send a string where the client expects an int.
QDBusMessage replyWith(const QDBusMessage &call, const QVariantList &arguments)
{
    return call.createReply(arguments);
}

// Runs only on the private session bus of tests/bus/private-bus.cmake: the scripted provider takes the
// provider's name there.
class LinuxTunnelProviderLimits : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QV_PRIVATE_SESSION_BUS")) {
            GTEST_SKIP() << "needs a private session bus";
        }
        // A separately named connection gives the provider its own unique bus name apart from the
        // client's sessionBus() connection, so the client's calls really cross the bus.
        providerBus =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("scripted-provider"));
        // ExportAllSlots exposes the five public slots under Bus::objectPath.
        ASSERT_TRUE(providerBus.registerObject(Bus::objectPath, &provider, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(providerBus.registerService(Bus::serviceName));
    }

    void TearDown() override
    {
        // providerBus stays default-constructed and unconnected when SetUp skipped before
        // connecting, so the name and object are released only when it was connected.
        if (providerBus.isConnected()) {
            providerBus.unregisterService(Bus::serviceName);
            providerBus.unregisterObject(Bus::objectPath);
        }
        // Dropping the named connection lets the next test connect again under the same name.
        QDBusConnection::disconnectFromBus(QStringLiteral("scripted-provider"));
    }

    QString path() const { return dir.path() + QStringLiteral("/profiles.json"); }

    // Profiles saved while no provider can be reached, enabled and startable.
    void saveProfiles(int count)
    {
        // The connection named here was never opened, so saving cannot reach a provider.
        LinuxTunnelSystem offline(path(), QDBusConnection(QStringLiteral("qv-tests-no-bus")));
        for (int i = 0; i < count; ++i) {
            auto profile = offline.makeProfile();
            profile->isEnabled = true;
            // Enabled and with a protocol configuration, as the starts in these tests need.
            profile->protocolConfiguration = TunnelProviderProtocol{};
            ASSERT_TRUE(runTask(offline.saveProfile(profile)).value);
        }
    }

    // Each call builds a new client over the shared session bus on the same profiles file, with
    // default timeouts unless given.
    LinuxTunnelSystem client(LinuxTunnelSystem::Timeouts timeouts = {})
    {
        return LinuxTunnelSystem(path(), QDBusConnection::sessionBus(), timeouts);
    }

    QTemporaryDir dir;
    ScriptedProvider provider;
    QDBusConnection providerBus{QString()};
};

TEST_F(LinuxTunnelProviderLimits, ProfilesAreAskedAboutAtOnceAndAStatusOfTheWrongTypeIsRefused)
{
    saveProfiles(3);
    // Kept for both loads, so the second load below runs on the same client that refused the first
    // answers.
    auto system = std::make_unique<LinuxTunnelSystem>(path(), QDBusConnection::sessionBus());
    // The load is left running while the provider holds its calls; done() is polled below instead
    // of waiting for the result.
    auto loading = track(system->loadAllProfiles());
    // A silent provider holds all three questions together, not one after another.
    ASSERT_TRUE(waitUntil([&] { return provider.heldCalls(Bus::statusMethod) == 3; }));

    // "3" as text would read as connected if it were coerced.
    for (const QDBusMessage &call : std::exchange(provider.held, {})) {
        // Each held call is answered from providerBus; held is emptied first so later calls are
        // counted afresh.
        providerBus.send(replyWith(call, {QStringLiteral("3")}));
    }
    ASSERT_TRUE(waitUntil([&] { return loading->done(); }));
    const TunnelProfileList profiles = loading->get();
    ASSERT_EQ(profiles.size(), 3u);
    for (const auto &profile : profiles) {
        // A refused status leaves each session at disconnected, not at the status the text would
        // name.
        EXPECT_EQ(profile->connection()->status(), TunnelStatus::disconnected);
    }

    // A refused answer counts as none: the next load asks again, and a proper one is taken.
    provider.answers[Bus::statusMethod] = [](const QDBusMessage &call) { return replyWith(call, {3}); };
    // This time the reply is the int 3, so the first profile reads connected.
    const TunnelProfileList again = runTask(system->loadAllProfiles()).get();
    ASSERT_EQ(again.size(), 3u);
    EXPECT_EQ(again.front()->connection()->status(), TunnelStatus::connected);
}

TEST_F(LinuxTunnelProviderLimits, EveryCallToASilentProviderEnds)
{
    saveProfiles(1);
    // Three short timeouts keep the silent calls below from holding the test for long.
    LinuxTunnelSystem system = client({200ms, 300ms, 400ms});
    // Status calls are answered only for the load; once the answers are cleared every later call
    // is held and never answered.
    provider.answers[Bus::statusMethod] = [](const QDBusMessage &call) { return replyWith(call, {1}); };
    const TunnelProfileList profiles = runTask(system.loadAllProfiles()).get();
    ASSERT_EQ(profiles.size(), 1u);
    provider.answers.clear();

    // The start ends with a TunnelError saying the provider did not answer, though the held call
    // never gets a reply.
    const auto started = runTask(profiles.front()->connection()->startTunnel());
    ASSERT_TRUE(started.threw<TunnelError>());
    try {
        started.get();
    } catch (const TunnelError &error) {
        EXPECT_EQ(error.localizedDescription(),
                  QStringLiteral("The tunnel provider com.quorvane.client.tunnel did not answer."));
    }
    // A silent provider yields no disconnect error rather than an exception.
    EXPECT_EQ(runTask(profiles.front()->connection()->fetchLastDisconnectError()).get(), std::nullopt);

    std::optional<TunnelSystem::ActivationAnswer> answer;
    // The activation request ends too, with a failed answer handed to the callback.
    system.submitActivationRequest(Bus::serviceName, [&](const auto &a) { answer = a; });
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(answer->kind, TunnelSystem::ActivationAnswer::Kind::failed);
}

TEST_F(LinuxTunnelProviderLimits, RepliesOfTheWrongShapeAreRefusedAndLongTextsCut)
{
    saveProfiles(1);
    LinuxTunnelSystem system = client();
    provider.answers[Bus::statusMethod] = [](const QDBusMessage &call) { return replyWith(call, {1}); };
    const TunnelProfileList profiles = runTask(system.loadAllProfiles()).get();
    TunnelSession *session = profiles.front()->connection();
    const QString huge(5000, QLatin1Char('x'));
    // Provider texts are cut to maxProviderTextLength characters plus one trailing ellipsis,
    // U+2026, so 5000 x's come back maxProviderTextLength + 1 long.
    const qsizetype cut = LinuxTunnelSystem::maxProviderTextLength + 1;

    provider.answers[Bus::lastDisconnectErrorMethod] = [&](const QDBusMessage &call) {
        // The reply reads as (error present, text, code, text): the code 7 is kept and both
        // over-long texts are cut.
        return replyWith(call, {true, huge, 7, huge});
    };
    const std::optional<TunnelError> error = runTask(session->fetchLastDisconnectError()).get();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 7);
    EXPECT_EQ(error->domain().size(), cut);
    EXPECT_EQ(error->localizedDescription().size(), cut);
    EXPECT_TRUE(error->localizedDescription().endsWith(QChar(0x2026)));

    // The code as text is not a code.
    provider.answers[Bus::lastDisconnectErrorMethod] = [](const QDBusMessage &call) {
        return replyWith(call, {true, QStringLiteral("d"), QStringLiteral("7"), QStringLiteral("x")});
    };
    EXPECT_EQ(runTask(session->fetchLastDisconnectError()).get(), std::nullopt);

    provider.answers[Bus::startMethod] = [&](const QDBusMessage &call) {
        // An error reply keeps the provider's message as the error text, cut like any other
        // provider text.
        return call.createErrorReply(Bus::startRefusedError, huge);
    };
    const auto refused = runTask(session->startTunnel());
    ASSERT_TRUE(refused.threw<TunnelError>());
    try {
        refused.get();
    } catch (const TunnelError &e) {
        EXPECT_EQ(e.localizedDescription().size(), cut);
    }

    // A start is accepted by an empty reply only.
    provider.answers[Bus::startMethod] = [](const QDBusMessage &call) { return replyWith(call, {false}); };
    // A start reply carrying any argument, even false, is refused.
    EXPECT_TRUE(runTask(session->startTunnel()).threw<TunnelError>());
    provider.answers[Bus::startMethod] = [](const QDBusMessage &call) { return replyWith(call, {}); };
    EXPECT_TRUE(runTask(session->startTunnel()).value);

    // Activation replies of the wrong shape: a bare int, the completed answer with an extra int,
    // and an over-long string alone; each must give a failed answer whose detail texts are all
    // cut.
    const std::pair<QVariantList, const char *> activations[] = {
        {{1}, "i"}, {{Bus::answerCompleted, 1}, "si"}, {{huge}, "s"}};
    for (const auto &[arguments, signature] : activations) {
        SCOPED_TRACE(signature);
        // The init-capture copies the arguments into the stored answer, which stays in
        // provider.answers after this iteration.
        provider.answers[Bus::activateMethod] = [arguments = arguments](const QDBusMessage &call) {
            return replyWith(call, arguments);
        };
        std::optional<TunnelSystem::ActivationAnswer> answer;
        system.submitActivationRequest(Bus::serviceName, [&](const auto &a) { answer = a; });
        ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
        ASSERT_EQ(answer->kind, TunnelSystem::ActivationAnswer::Kind::failed);
        // Every detail value, whatever its key, stays within the cut length.
        for (const auto &[key, value] : answer->error->details()) {
            EXPECT_LE(value.size(), cut) << key.toStdString();
        }
    }
}

} // namespace

#include "LinuxTunnelProviderLimitsTests.moc"
