/*
 * Tests VPNManagerService against FakeTunnelSystem and a VirtualClock, so asynchronous work runs
 * only when a test advances the clock. Each test drives a service coroutine, mainly
 * installIfNeeded, updateConfiguration, reinstallProfile or startTunnel. It then checks the
 * ordered call log the fake records, the stored profiles, and the status, authorization and
 * lastError the service publishes. The install path is: activate the provider, load every profile,
 * remove those of this provider that are stale or come after the first current one, then save a
 * new profile or enable and adjust the kept one. An activation answer set to nullopt is held until
 * answerActivation releases it, which is how supersession, cancellation and shutdown are
 * exercised.
 */
#include "Core/Concurrency/PostToMain.h"
#include "Core/Tunnel/VPNManagerService.h"
#include "Platform/InfoDictionary.h"
#include "support/AsyncTest.h"
#include "support/FakeTunnelSystem.h"
#include "support/VirtualClock.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <stop_token>

using namespace std::chrono_literals;
using StoredProfile = FakeTunnelSystem::StoredProfile;
using Answer = TunnelSystem::ActivationAnswer;

namespace {

// The provider identifier the service activates and matches profiles against; profiles naming
// another provider are left untouched.
const QString provider = QStringLiteral("com.quorvane.client.tunnel");

// A platform error with the VPN domain and the read/write-failed code. Tests use it where the
// error is expected to pass through unchanged or to be described by describeNSError.
TunnelError readWriteError()
{
    return TunnelError(TunnelError::vpnErrorDomain, TunnelError::configurationReadWriteFailed,
                       QStringLiteral("The preferences could not be written."));
}

// The configuration the service writes for a fresh profile: the config bytes, the current build ID
// and the two bundle identifiers. The empty default matches what an install writes when no config
// has been given.
ProviderConfiguration currentConfiguration(const QByteArray &config = {})
{
    return {{QStringLiteral("singBoxConfig"), config},
            {QStringLiteral("qvProfileBuildID"), VPNManagerService::currentProfileBuildID()},
            {QStringLiteral("qvHostBundleID"), QStringLiteral("com.quorvane.client")},
            {QStringLiteral("qvProviderBundleID"), provider}};
}

// The identifier is left empty; the fake numbers profiles P1, P2, … in the order they are added or
// saved. killSwitch sets both network flags together, matching how the service writes them.
StoredProfile storedProfile(ProviderConfiguration configuration, bool enabled = true, bool killSwitch = true,
                            const QString &providerID = provider)
{
    TunnelProviderProtocol protocol;
    protocol.providerBundleIdentifier = providerID;
    protocol.serverAddress = QStringLiteral("quorvane");
    protocol.providerConfiguration = std::move(configuration);
    protocol.includeAllNetworks = killSwitch;
    protocol.excludeLocalNetworks = killSwitch;
    return {{}, QStringLiteral("quorvane VPN"), enabled, protocol};
}

// Differs from a current profile only in its build ID, so providerConfigurationIsCurrent is false
// and an install removes it.
StoredProfile staleProfile()
{
    ProviderConfiguration configuration = currentConfiguration();
    configuration.insert(QStringLiteral("qvProfileBuildID"),
                         QStringLiteral("com.quorvane.client|old|0.1|1|x"));
    return storedProfile(configuration);
}

class VPNManagerServiceTest : public ::testing::Test
{
protected:
    // Resets the info dictionary before constructing the service, so the build ID is computed from
    // the default dictionary even after a test that overrides it.
    void SetUp() override
    {
        InfoDictionary::reset();
        service = std::make_unique<VPNManagerService>(system, settings);
    }
    // Destroys the service first, then advances once so that anything still queued on the virtual
    // clock runs while the fake and the settings still exist.
    void TearDown() override
    {
        service.reset();
        clock.advance(0s);
    }

    // Runs a task until nothing more can happen without moving time.
    template <typename T>
    Outcome<T> run(QCoro::Task<T> task)
    {
        // Advancing by zero runs every step that is ready now without moving time, so steps
        // waiting on a later time or on a held activation are not reached.
        auto outcome = track(std::move(task));
        clock.advance(0s);
        return *outcome;
    }

    // Precondition: a profile with this identifier is stored; it defaults to P1, the first profile
    // the fake numbers.
    TunnelProviderProtocol storedProtocol(const QString &identifier = QStringLiteral("P1")) const
    {
        return *system.storedProfile(identifier)->protocolConfiguration;
    }

    VirtualClock clock;
    // Declared after the clock because the fake is built with it; the service is declared last and
    // therefore destroyed before both.
    FakeTunnelSystem system{clock};
    InMemorySettingsStore settings;
    std::unique_ptr<VPNManagerService> service;
};

} // namespace

TEST_F(VPNManagerServiceTest, FirstInstallActivatesAndCreatesTheProfile)
{
    // Before any install, status is invalid, authorization is unknown, and the constructor has
    // already written the kill-switch setting as true.
    EXPECT_EQ(service->status(), TunnelStatus::invalid);
    EXPECT_EQ(service->authorization(), VPNAuthorizationStatus::unknown);
    EXPECT_EQ(settings.value(VPNManagerService::killSwitchKey), QVariant(true));

    ASSERT_TRUE(run(service->installIfNeeded()).value);

    // Activation comes first. The new profile is reloaded after saving, so the manager carries the
    // identifier the fake assigned.
    EXPECT_EQ(system.calls(), (QStringList{"activate " + provider, "loadAll", "save new", "reload P1"}));
    const auto stored = *system.storedProfile(QStringLiteral("P1"));
    EXPECT_EQ(stored.localizedDescription, QStringLiteral("quorvane VPN"));
    EXPECT_TRUE(stored.isEnabled);
    const TunnelProviderProtocol &protocol = *stored.protocolConfiguration;
    EXPECT_EQ(protocol.providerBundleIdentifier, provider);
    EXPECT_EQ(protocol.serverAddress, QStringLiteral("quorvane"));
    EXPECT_EQ(protocol.providerConfiguration, currentConfiguration());
    EXPECT_TRUE(protocol.includeAllNetworks);
    EXPECT_TRUE(protocol.excludeLocalNetworks);
    EXPECT_EQ(service->authorization(), VPNAuthorizationStatus::authorized);
    EXPECT_EQ(service->status(), TunnelStatus::disconnected);
    ASSERT_TRUE(service->manager());
    EXPECT_EQ(service->manager()->identifier(), QStringLiteral("P1"));
}

// P1 is stale and removed, P2 is the first current profile and kept, P3 belongs to another
// provider and is untouched, and P4 is a second current profile and removed.
TEST_F(VPNManagerServiceTest, InstallKeepsTheFirstCurrentProfileAndRemovesTheRest)
{
    system.addStoredProfile(staleProfile());                                                      // P1
    system.addStoredProfile(storedProfile(currentConfiguration()));                               // P2
    system.addStoredProfile(storedProfile(currentConfiguration(), true, true, "other.provider")); // P3
    system.addStoredProfile(storedProfile(currentConfiguration()));                               // P4

    ASSERT_TRUE(run(service->installIfNeeded()).value);

    // No save follows because P2 is already enabled and its kill-switch flags match the setting.
    EXPECT_EQ(system.calls(), (QStringList{"activate " + provider, "loadAll", "remove P1", "remove P4"}));
    EXPECT_EQ(service->manager()->identifier(), QStringLiteral("P2"));
    EXPECT_TRUE(system.storedProfile(QStringLiteral("P3")));
    EXPECT_EQ(service->authorization(), VPNAuthorizationStatus::authorized);
}

TEST_F(VPNManagerServiceTest, ProfileOfAnotherBuildIsReplacedByAnEmptyOne)
{
    // A non-empty config under an older build ID, to show that the old bytes are not carried over.
    ProviderConfiguration old = currentConfiguration("{\"old\":true}");
    old.insert(QStringLiteral("qvProfileBuildID"),
               QStringLiteral("com.quorvane.client|x|0.5|7|system-extension-1"));
    system.addStoredProfile(storedProfile(old));

    ASSERT_TRUE(run(service->installIfNeeded()).value);

    // The stale profile is removed and a new one is saved with an empty config, taking the next
    // number, P2.
    EXPECT_EQ(system.calls(),
              (QStringList{"activate " + provider, "loadAll", "remove P1", "save new", "reload P2"}));
    EXPECT_EQ(storedProtocol("P2").providerConfiguration, currentConfiguration());
}

TEST_F(VPNManagerServiceTest, ExistingProfileIsEnabledAndFollowsTheKillSwitch)
{
    struct Case
    {
        bool enabled;
        bool profileKillSwitch;
        QStringList saves;
    };
    // Enabling the profile and correcting its kill-switch flags each cost one save/reload pair.
    // For example, {false, false} adds four calls after activate and loadAll.
    const Case cases[] = {
        {true, true, {}},
        {false, true, {"save P1", "reload P1"}},
        {true, false, {"save P1", "reload P1"}},
        {false, false, {"save P1", "reload P1", "save P1", "reload P1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("enabled %1 kill switch %2")
                         .arg(c.enabled)
                         .arg(c.profileKillSwitch)
                         .toStdString());
        // A fresh fake and service for each case; they share the fixture's clock and settings,
        // where the kill switch is still true.
        FakeTunnelSystem localSystem(clock);
        VPNManagerService localService(localSystem, settings);
        localSystem.addStoredProfile(storedProfile(currentConfiguration(), c.enabled, c.profileKillSwitch));

        ASSERT_TRUE(run(localService.installIfNeeded()).value);

        // mid(2) skips the activate and loadAll calls that every install starts with.
        EXPECT_EQ(localSystem.calls().mid(2), c.saves);
        const auto stored = *localSystem.storedProfile(QStringLiteral("P1"));
        EXPECT_TRUE(stored.isEnabled);
        EXPECT_TRUE(stored.protocolConfiguration->includeAllNetworks);
        EXPECT_TRUE(stored.protocolConfiguration->excludeLocalNetworks);
        EXPECT_EQ(localService.authorization(), VPNAuthorizationStatus::authorized);
    }
}

TEST_F(VPNManagerServiceTest, FailedSaveOfANewProfileIsDeniedOnlyForCode5)
{
    // Code 5 fails the save of a new profile on either save or reload; code 1 fails the save
    // itself.
    const std::pair<FakeTunnelSystem::Operation, int> cases[] = {
        {FakeTunnelSystem::Operation::save, 5},
        {FakeTunnelSystem::Operation::reload, 5},
        {FakeTunnelSystem::Operation::save, 1},
    };
    for (const auto &[operation, code] : cases) {
        FakeTunnelSystem localSystem(clock);
        VPNManagerService localService(localSystem, settings);
        TunnelError error(QStringLiteral("Any.Domain"), code, QStringLiteral("nope"));
        // The domain is arbitrary: only the code decides whether the failure is read as a denial.
        localSystem.failNext(operation, error);

        const auto outcome = run(localService.installIfNeeded());

        ASSERT_TRUE(outcome.threw<VPNManagerError>());
        // outcome.get() rethrows the stored exception, so the error value is inspected inside the
        // catch.
        try {
            outcome.get();
        } catch (const VPNManagerError &e) {
            EXPECT_EQ(e, VPNManagerError::saveFailed(describeNSError(error)));
        }
        // Only code 5 moves authorization to denied; any other code leaves it unknown. Every case
        // throws saveFailed carrying the describeNSError text.
        EXPECT_EQ(localService.authorization(),
                  code == 5 ? VPNAuthorizationStatus::denied : VPNAuthorizationStatus::unknown);
        // A failed save of a new profile leaves no manager behind.
        EXPECT_FALSE(localService.manager());
    }
}

TEST_F(VPNManagerServiceTest, FailedEnablingOfAnExistingProfilePassesThePlatformErrorUnchanged)
{
    system.addStoredProfile(storedProfile(currentConfiguration(), false));
    system.failNext(FakeTunnelSystem::Operation::save, readWriteError());

    const auto outcome = run(service->installIfNeeded());

    // Enabling an existing profile fails with the raw TunnelError. By then P1 has already been
    // adopted, so the manager, authorization and status stay set.
    ASSERT_TRUE(outcome.threw<TunnelError>());
    EXPECT_EQ(service->manager()->identifier(), QStringLiteral("P1"));
    EXPECT_EQ(service->authorization(), VPNAuthorizationStatus::authorized);
    EXPECT_EQ(service->status(), TunnelStatus::disconnected);
}

TEST_F(VPNManagerServiceTest, PlatformErrorsOfLoadingAndPruningPassUnchanged)
{
    system.addStoredProfile(staleProfile());
    system.addStoredProfile(staleProfile());
    // A failed loadAll surfaces as the platform error itself, not wrapped in a VPNManagerError.
    system.failNext(FakeTunnelSystem::Operation::loadAll, readWriteError());
    EXPECT_TRUE(run(service->installIfNeeded()).threw<TunnelError>());

    // A removal error stops the walk: nothing after it is looked at.
    system.clearCalls();
    system.failNext(FakeTunnelSystem::Operation::remove, readWriteError());
    EXPECT_TRUE(run(service->installIfNeeded()).threw<TunnelError>());
    EXPECT_EQ(system.calls(), (QStringList{"activate " + provider, "loadAll", "remove P1"}));
    // Both stale profiles are still stored, because the first removal failed and the walk stopped
    // there.
    EXPECT_EQ(system.storedProfiles().size(), 2u);
    EXPECT_FALSE(service->manager());
    // Authorization stays unknown because no profile was adopted.
    EXPECT_EQ(service->authorization(), VPNAuthorizationStatus::unknown);
}

TEST_F(VPNManagerServiceTest, ActivationAnswersThatEndTheInstall)
{
    const TunnelError failure(QStringLiteral("com.quorvane.client.tunnel"), 7,
                              QStringLiteral("provider missing"));
    struct Case
    {
        Answer answer;
        VPNManagerError error;
    };
    // Each answer that ends the install maps to a VPNManagerError; the install never reaches
    // loadAll.
    const Case cases[] = {
        {Answer::needsUserApproval(), VPNManagerError::systemExtensionApprovalRequired()},
        {Answer::completesAfterRestart(), VPNManagerError::systemExtensionInstallFailed(QStringLiteral(
                                              "Linux will finish installing it after reboot"))},
        {Answer::failed(failure), VPNManagerError::systemExtensionInstallFailed(describeNSError(failure))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.error.debugDescription().toStdString());
        system.clearCalls();
        system.setActivationAnswer(c.answer);

        const auto outcome = run(service->installIfNeeded());

        ASSERT_TRUE(outcome.threw<VPNManagerError>());
        try {
            outcome.get();
        } catch (const VPNManagerError &e) {
            EXPECT_EQ(e, c.error);
        }
        // lastError holds the errorDescription of the error that was thrown.
        EXPECT_EQ(service->lastError(), c.error.errorDescription());
        EXPECT_EQ(system.calls(), QStringList{"activate " + provider});
    }
    // After the loop, lastError shows the last case: the install-failed prefix followed by the
    // describeNSError form "domain#code | msg=text".
    EXPECT_EQ(service->lastError(),
              QStringLiteral(
                  "couldn't start vpn tunnel service: com.quorvane.client.tunnel#7 | msg=provider missing"));

    // The next activation clears the text before it waits.
    system.setActivationAnswer(std::nullopt);
    // With no preset answer, the activation request is held, so this install waits.
    auto pending = track(service->installIfNeeded());
    clock.advance(0s);
    EXPECT_EQ(service->lastError(), std::nullopt);
    // Releases the first held request; the install then continues with load and save.
    system.answerActivation(0, Answer::completed());
    clock.advance(0s);
    EXPECT_TRUE(pending->value);
}

TEST_F(VPNManagerServiceTest, SecondActivationSupersedesTheFirstAndAnswersResolveWhateverIsPending)
{
    system.setActivationAnswer(std::nullopt);
    // The first install's activation is held and still waiting when the second install starts.
    auto first = track(service->installIfNeeded());
    clock.advance(0s);
    auto second = track(service->installIfNeeded());
    clock.advance(0s);

    // A newer activation fails the earlier waiter with "superseded" and does not set lastError.
    ASSERT_TRUE(first->threw<VPNManagerError>());
    try {
        first->get();
    } catch (const VPNManagerError &e) {
        EXPECT_EQ(e, VPNManagerError::systemExtensionInstallFailed(
                         QStringLiteral("activation request superseded")));
        EXPECT_EQ(e.errorDescription(),
                  QStringLiteral("couldn't start vpn tunnel service: activation request superseded"));
    }
    EXPECT_EQ(service->lastError(), std::nullopt);
    EXPECT_FALSE(second->done());

    // The first request's late answer resolves the second waiter; a further answer finds nothing pending.
    system.answerActivation(0, Answer::completed());
    clock.advance(0s);
    EXPECT_TRUE(second->value);
    // Answers a request index that no longer has a waiter; even a failure leaves lastError
    // untouched.
    system.answerActivation(1, Answer::failed(readWriteError()));
    clock.advance(0s);
    EXPECT_EQ(service->lastError(), std::nullopt);
}

TEST_F(VPNManagerServiceTest, CancelledCallerStopsWaitingForTheActivationAndTheLateAnswerIsDropped)
{
    system.setActivationAnswer(std::nullopt);
    std::stop_source stop;
    // The stop token lets the caller give up while the activation is held.
    auto waiting = track(service->installIfNeeded(stop.get_token()));
    clock.advance(0s);
    EXPECT_FALSE(waiting->done());

    stop.request_stop();
    clock.advance(0s);
    // Requesting stop fails the waiting install with CancellationError on the next advance.
    EXPECT_TRUE(waiting->threw<CancellationError>());

    system.answerActivation(0, Answer::needsUserApproval());
    clock.advance(0s);
    EXPECT_EQ(service->lastError(), std::nullopt);
    // The cancelled install never reaches loadAll, and the late approval-needed answer does not
    // reach lastError.
    EXPECT_EQ(system.count(QStringLiteral("loadAll")), 0);

    // A caller that is already cancelled does not submit a request at all.
    EXPECT_TRUE(run(service->installIfNeeded(stop.get_token())).threw<CancellationError>());
    // Only the first, held request was ever submitted.
    EXPECT_EQ(system.activationRequests(), 1);
}

TEST_F(VPNManagerServiceTest, UpdateAndReinstallStopWaitingForTheActivationWhenCancelled)
{
    system.setActivationAnswer(std::nullopt);
    // Both operations start with an install, so a held activation lets cancellation be tested
    // while each of them is waiting.
    const std::function<QCoro::Task<void>(std::stop_token)> operations[] = {
        [this](std::stop_token token) {
            return service->updateConfiguration("{}", std::nullopt, false, "s", std::move(token));
        },
        [this](std::stop_token token) { return service->reinstallProfile(std::move(token)); },
    };
    for (const auto &operation : operations) {
        std::stop_source stop;
        auto waiting = track(operation(stop.get_token()));
        clock.advance(0s);
        ASSERT_FALSE(waiting->done());
        stop.request_stop();
        clock.advance(0s);
        EXPECT_TRUE(waiting->threw<CancellationError>());
    }
    // The reinstall had nothing to remove but still leaves a profile behind.
    EXPECT_EQ(system.storedProfiles().size(), 1u);

    // A service that goes away releases its waiter too.
    auto waiting = track(service->installIfNeeded());
    clock.advance(0s);
    // Destroying the service while its install waits on activation ends the wait with
    // CancellationError on the next advance.
    service.reset();
    clock.advance(0s);
    EXPECT_TRUE(waiting->threw<CancellationError>());
    // Index 2 is this third held request; its answer arrives after the service is gone and has no
    // waiter left to resume.
    system.answerActivation(2, Answer::completed());
    clock.advance(0s);
}

TEST_F(VPNManagerServiceTest, StatusFollowsOnlyTheLoadedProfilesOwnSession)
{
    // P1 belongs to another provider, so the install ignores it and creates P2.
    system.addStoredProfile(storedProfile(currentConfiguration(), true, true, "other.provider")); // P1
    system.setStatus(QStringLiteral("P1"), TunnelStatus::connected);
    ASSERT_TRUE(run(service->installIfNeeded()).value); // creates P2
    ASSERT_EQ(service->manager()->identifier(), QStringLiteral("P2"));
    // Another object of the very same profile also hears about its status.
    const auto twin = run(system.loadAllProfiles()).get().at(1);

    // Counts statusChanged emissions from here on; the connecting status set on P1 before install
    // does not reach the service.
    QSignalSpy spy(service.get(), &VPNManagerService::statusChanged);
    system.setStatus(QStringLiteral("P1"), TunnelStatus::disconnected);
    system.setStatus(QStringLiteral("P2"), TunnelStatus::connecting);
    EXPECT_EQ(twin->connection()->status(), TunnelStatus::connecting);
    // A change on another provider's profile is ignored. A change on P2 is seen by the twin at
    // once, but the service emits nothing until the clock runs its task.
    EXPECT_EQ(spy.count(), 0);
    // Two announcements in a row: each assigns the status read when its task runs.
    system.setStatus(QStringLiteral("P2"), TunnelStatus::connected);
    clock.advance(0s);
    // Two queued announcements give two emissions, and both read the status current when they run,
    // so the value ends at connected.
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(service->status(), TunnelStatus::connected);

    // The same value again is still assigned; other numbers pass through.
    system.setStatus(QStringLiteral("P2"), TunnelStatus::connected);
    system.setStatus(QStringLiteral("P2"), static_cast<TunnelStatus>(9));
    clock.advance(0s);
    // The repeated connected and the unknown value 9 each emit once more, four in total.
    EXPECT_EQ(spy.count(), 4);
    EXPECT_EQ(static_cast<int>(service->status()), 9);
}

TEST_F(VPNManagerServiceTest, StatusAnnouncementsBeforeAnyProfileAreIgnored)
{
    system.addStoredProfile(storedProfile(currentConfiguration()));
    QSignalSpy spy(service.get(), &VPNManagerService::statusChanged);
    system.setStatus(QStringLiteral("P1"), TunnelStatus::connected);
    clock.advance(0s);
    // With no loaded profile, status announcements are dropped.
    EXPECT_EQ(spy.count(), 0);
    // A tunnel already up when the client starts shows at the first install.
    ASSERT_TRUE(run(service->installIfNeeded()).value);
    EXPECT_EQ(service->status(), TunnelStatus::connected);
}

TEST_F(VPNManagerServiceTest, KillSwitchIsStoredAndAppliedToTheLoadedProfile)
{
    // Without a profile only the setting changes.
    QSignalSpy spy(service.get(), &VPNManagerService::killSwitchEnabledChanged);
    // With no profile loaded, the setting is written and no call reaches the fake.
    service->setKillSwitchEnabled(false);
    clock.advance(0s);
    EXPECT_EQ(settings.value(VPNManagerService::killSwitchKey), QVariant(false));
    EXPECT_TRUE(system.calls().isEmpty());

    // The next install creates the profile with it.
    ASSERT_TRUE(run(service->installIfNeeded()).value);
    // The kill switch set earlier is used when the new profile is created.
    EXPECT_FALSE(storedProtocol().includeAllNetworks);
    EXPECT_FALSE(storedProtocol().excludeLocalNetworks);

    system.clearCalls();
    service->setKillSwitchEnabled(true);
    clock.advance(0s);
    // With a profile loaded, a change is applied with one save/reload pair.
    EXPECT_EQ(system.calls(), (QStringList{"save P1", "reload P1"}));
    EXPECT_TRUE(storedProtocol().includeAllNetworks);
    EXPECT_TRUE(storedProtocol().excludeLocalNetworks);

    // The same value again: stored again, nothing to save.
    system.clearCalls();
    settings.remove(VPNManagerService::killSwitchKey);
    // After the key is removed, setting an unchanged value writes the setting again, but the
    // profile already matches, so nothing is saved.
    service->setKillSwitchEnabled(true);
    clock.advance(0s);
    EXPECT_EQ(settings.value(VPNManagerService::killSwitchKey), QVariant(true));
    EXPECT_TRUE(system.calls().isEmpty());
    // Each of the three calls emitted killSwitchEnabledChanged, including the one that repeated
    // the value.
    EXPECT_EQ(spy.count(), 3);

    // A failed save is reported, not thrown, and the setting keeps the new value.
    system.failNext(FakeTunnelSystem::Operation::save, readWriteError());
    service->setKillSwitchEnabled(false);
    clock.advance(0s);
    // The failure is reported through lastError with a kill-switch prefix.
    EXPECT_EQ(service->lastError(),
              QStringLiteral("Couldn't update kill-switch: ") + describeNSError(readWriteError()));
    EXPECT_EQ(settings.value(VPNManagerService::killSwitchKey), QVariant(false));
}

TEST_F(VPNManagerServiceTest, KillSwitchSaveOutlivedByTheServiceEndsQuietly)
{
    // Installs first so that the kill-switch change below has a loaded profile to save.
    ASSERT_TRUE(run(service->installIfNeeded()).value);
    system.clearCalls();
    system.failNext(FakeTunnelSystem::Operation::reload, readWriteError());

    service->setKillSwitchEnabled(false);
    // The application shuts down while the save that the switch started is under way.
    postToMain([this] { service.reset(); });
    clock.advance(0s);

    // Both save and reload ran; the stored profile keeps the new flag even though the reload
    // failed after the service was gone.
    EXPECT_EQ(system.calls(), (QStringList{"save P1", "reload P1"}));
    EXPECT_FALSE(storedProtocol().includeAllNetworks);
}

TEST_F(VPNManagerServiceTest, KillSwitchStartsFromTheStoredSetting)
{
    settings.setValue(VPNManagerService::killSwitchKey, false);
    // The constructor reads the stored false and does not overwrite it with the default true.
    VPNManagerService restored(system, settings);
    EXPECT_FALSE(restored.killSwitchEnabled());
    EXPECT_EQ(settings.value(VPNManagerService::killSwitchKey), QVariant(false));
}

TEST_F(VPNManagerServiceTest, UpdateWritesTheConfigurationOnlyWhenSomethingChanged)
{
    const QByteArray config = "{\"outbounds\":[]}";
    // On a fresh service, the update first runs a full install (activate, loadAll, save new,
    // reload P1), which mid(4) skips.
    ASSERT_TRUE(run(service->updateConfiguration(config, std::nullopt, false, "secret")).value);
    EXPECT_EQ(system.calls().mid(4), (QStringList{"save P1", "reload P1"}));
    ProviderConfiguration expected = currentConfiguration(config);
    expected.insert(QStringLiteral("detailedLogs"), false);
    expected.insert(QStringLiteral("clashAPISecret"), QStringLiteral("secret"));
    EXPECT_EQ(storedProtocol().providerConfiguration, expected);
    // Without a server ID, the server address is written as "auto".
    EXPECT_EQ(storedProtocol().serverAddress, QStringLiteral("auto"));

    // Identical arguments: a full install runs, nothing is saved, status and standing are refreshed.
    system.clearCalls();
    system.setStatus(QStringLiteral("P1"), TunnelStatus::connected);
    QSignalSpy statusSpy(service.get(), &VPNManagerService::statusChanged);
    // Identical arguments still run the install but skip the save, and the published status is
    // refreshed to connected.
    ASSERT_TRUE(run(service->updateConfiguration(config, std::nullopt, false, "secret")).value);
    EXPECT_EQ(system.calls(), (QStringList{"activate " + provider, "loadAll"}));
    EXPECT_GE(statusSpy.count(), 2);
    EXPECT_EQ(service->status(), TunnelStatus::connected);

    struct Case
    {
        const char *name;
        QByteArray config;
        std::optional<QString> server;
        bool detailedLogs;
        QString secret;
    };
    QByteArray oneByte = config;
    // Changes the second byte of the config, so only the raw bytes differ from the previous row.
    oneByte[1] = 'O';
    // Each row changes exactly one field from the row before it, so each triggers exactly one
    // save/reload pair.
    const Case changes[] = {
        {"server id", config, QStringLiteral("srv-1"), false, "secret"},
        {"detailed logs", config, QStringLiteral("srv-1"), true, "secret"},
        {"secret", config, QStringLiteral("srv-1"), true, "other"},
        {"one byte", oneByte, QStringLiteral("srv-1"), true, "other"},
    };
    for (const Case &c : changes) {
        SCOPED_TRACE(c.name);
        system.clearCalls();
        ASSERT_TRUE(run(service->updateConfiguration(c.config, c.server, c.detailedLogs, c.secret)).value);
        EXPECT_EQ(system.calls().mid(2), (QStringList{"save P1", "reload P1"}));
        const auto stored = storedProtocol();
        EXPECT_EQ(stored.serverAddress, c.server.value_or("auto"));
        EXPECT_EQ(std::get<QByteArray>(stored.providerConfiguration->value("singBoxConfig")), c.config);
        EXPECT_EQ(std::get<bool>(stored.providerConfiguration->value("detailedLogs")), c.detailedLogs);
        EXPECT_EQ(std::get<QString>(stored.providerConfiguration->value("clashAPISecret")), c.secret);
    }

    // Only the kill switch changed: the install applies it and the update saves nothing more.
    settings.setValue(VPNManagerService::killSwitchKey, false);
    VPNManagerService other(system, settings);
    system.clearCalls();
    ASSERT_TRUE(run(other.updateConfiguration(oneByte, QStringLiteral("srv-1"), true, "other")).value);
    EXPECT_EQ(system.calls().mid(2), (QStringList{"save P1", "reload P1"}));
    EXPECT_FALSE(storedProtocol().includeAllNetworks);
}

TEST_F(VPNManagerServiceTest, UpdateEnablesAProfileTheUserDisabled)
{
    ASSERT_TRUE(run(service->updateConfiguration("{}", std::nullopt, false, "s")).value);
    auto stored = *system.storedProfile(QStringLiteral("P1"));
    stored.isEnabled = false;
    system.replaceStoredProfile(stored);
    system.clearCalls();

    // Re-enabling the profile happens during the install, so the update adds no second save.
    ASSERT_TRUE(run(service->updateConfiguration("{}", std::nullopt, false, "s")).value);

    EXPECT_EQ(system.calls().mid(2), (QStringList{"save P1", "reload P1"}));
    EXPECT_TRUE(system.storedProfile(QStringLiteral("P1"))->isEnabled);
}

TEST_F(VPNManagerServiceTest, UpdateFailures)
{
    // The install's error passes unchanged and nothing is written.
    system.setActivationAnswer(Answer::needsUserApproval());
    // The install fails on approval before anything is loaded or saved.
    auto outcome = run(service->updateConfiguration("{}", std::nullopt, false, "s"));
    EXPECT_TRUE(outcome.threw<VPNManagerError>());
    EXPECT_TRUE(system.storedProfiles().empty());

    // A failed save of the update is saveFailed, even for code 5, and leaves the standing alone.
    system.setActivationAnswer(Answer::completed());
    ASSERT_TRUE(run(service->installIfNeeded()).value);
    system.failNext(FakeTunnelSystem::Operation::save, readWriteError());
    // A failed save during an update is always saveFailed; authorization stays authorized even
    // when the code matches the one read as a denial on a new profile.
    outcome = run(service->updateConfiguration("{}", std::nullopt, false, "s"));
    ASSERT_TRUE(outcome.threw<VPNManagerError>());
    try {
        outcome.get();
    } catch (const VPNManagerError &e) {
        EXPECT_EQ(e, VPNManagerError::saveFailed(describeNSError(readWriteError())));
    }
    EXPECT_EQ(service->authorization(), VPNAuthorizationStatus::authorized);
}

TEST_F(VPNManagerServiceTest, StartAndStopTheTunnel)
{
    // Without a loaded profile, startTunnel throws notLoaded, and stop makes no call to the fake.
    auto outcome = run(service->startTunnel());
    ASSERT_TRUE(outcome.threw<VPNManagerError>());
    try {
        outcome.get();
    } catch (const VPNManagerError &e) {
        EXPECT_EQ(e, VPNManagerError::notLoaded());
        EXPECT_EQ(e.errorDescription(), QStringLiteral("vpn configuration isn't ready"));
    }
    service->stop();
    EXPECT_TRUE(system.calls().isEmpty());

    ASSERT_TRUE(run(service->updateConfiguration("{}", std::nullopt, false, "s")).value);
    const TunnelError refusal(TunnelError::providerErrorDomain, 3, QStringLiteral("internal error"));
    // A refused start is wrapped as startFailed carrying the describeNSError text.
    system.failNext(FakeTunnelSystem::Operation::start, refusal);
    outcome = run(service->startTunnel());
    ASSERT_TRUE(outcome.threw<VPNManagerError>());
    try {
        outcome.get();
    } catch (const VPNManagerError &e) {
        EXPECT_EQ(e, VPNManagerError::startFailed(describeNSError(refusal)));
    }

    ASSERT_TRUE(run(service->startTunnel()).value);
    EXPECT_EQ(service->status(), TunnelStatus::connecting);
    // The fake moves a started tunnel from connecting to connected after one second, and a stopped
    // one to disconnected after 100 ms.
    clock.advance(1s);
    EXPECT_EQ(service->status(), TunnelStatus::connected);
    service->stop();
    clock.advance(100ms);
    EXPECT_EQ(service->status(), TunnelStatus::disconnected);
    // Both start attempts reached the fake, including the refused one.
    EXPECT_EQ(system.count(QStringLiteral("start P1")), 2);
    EXPECT_EQ(system.count(QStringLiteral("stop P1")), 1);
}

TEST_F(VPNManagerServiceTest, ReinstallRemovesEveryProfileAndInstallsAFreshOne)
{
    // P1 is current and kept by the install; P2 is stale and removed by it.
    system.addStoredProfile(storedProfile(currentConfiguration("{\"a\":1}"))); // P1
    system.addStoredProfile(staleProfile());                                   // P2
    ASSERT_TRUE(run(service->installIfNeeded()).value);
    system.clearCalls();

    std::vector<std::pair<TunnelStatus, VPNAuthorizationStatus>> seen;
    QObject::connect(service.get(), &VPNManagerService::authorizationChanged, service.get(),
                     [&] { seen.emplace_back(service->status(), service->authorization()); });
    ASSERT_TRUE(run(service->reinstallProfile()).value);

    // The reinstall loads, removes the remaining P1, then runs a full install that saves P3.
    EXPECT_EQ(system.calls(), (QStringList{"loadAll", "remove P1", "activate " + provider, "loadAll",
                                           "save new", "reload P3"}));
    // The first authorizationChanged emission during a reinstall sees the state cleared after
    // removal: invalid status and missing authorization.
    EXPECT_EQ(seen.front(), std::make_pair(TunnelStatus::invalid, VPNAuthorizationStatus::missing));
    EXPECT_EQ(service->authorization(), VPNAuthorizationStatus::authorized);
    EXPECT_EQ(service->manager()->identifier(), QStringLiteral("P3"));
    EXPECT_EQ(storedProtocol("P3").providerConfiguration, currentConfiguration());

    // A removal error passes unchanged and leaves the published values alone.
    system.failNext(FakeTunnelSystem::Operation::remove, readWriteError());
    // A removal error during a reinstall is passed through unchanged.
    EXPECT_TRUE(run(service->reinstallProfile()).threw<TunnelError>());
    EXPECT_EQ(service->manager()->identifier(), QStringLiteral("P3"));
    EXPECT_EQ(service->authorization(), VPNAuthorizationStatus::authorized);
}

TEST_F(VPNManagerServiceTest, ReinstallThatCannotInstallStaysWithoutAProfile)
{
    // When the install step needs approval, the reinstall ends with no manager, invalid status and
    // missing authorization.
    system.setActivationAnswer(Answer::needsUserApproval());
    EXPECT_TRUE(run(service->reinstallProfile()).threw<VPNManagerError>());
    EXPECT_FALSE(service->manager());
    EXPECT_EQ(service->status(), TunnelStatus::invalid);
    EXPECT_EQ(service->authorization(), VPNAuthorizationStatus::missing);
}

// A cancel either comes before anything is removed or is answered with a profile put back.
TEST_F(VPNManagerServiceTest, ACancelledReinstallNeverLeavesTheProfileRemoved)
{
    system.addStoredProfile(storedProfile(currentConfiguration("{\"a\":1}"))); // P1
    ASSERT_TRUE(run(service->installIfNeeded()).value);
    system.clearCalls();

    std::stop_source early;
    early.request_stop();
    // A token that is already stopped cancels before any call, so P1 stays loaded.
    EXPECT_TRUE(run(service->reinstallProfile(early.get_token())).threw<CancellationError>());
    EXPECT_TRUE(system.calls().isEmpty());
    EXPECT_EQ(service->manager()->identifier(), QStringLiteral("P1"));

    system.setActivationAnswer(std::nullopt);
    std::stop_source stop;
    auto waiting = track(service->reinstallProfile(stop.get_token()));
    clock.advance(0s);
    // The old profile is already removed and the activation is held.
    ASSERT_EQ(system.heldActivations(), 1);
    EXPECT_TRUE(system.storedProfiles().empty());
    stop.request_stop();
    clock.advance(0s);
    EXPECT_TRUE(waiting->threw<CancellationError>());
    // After the cancel, the install still runs to completion and saves P2, so a profile is back in
    // place.
    EXPECT_EQ(system.calls(), (QStringList{"loadAll", "remove P1", "activate " + provider, "loadAll",
                                           "save new", "reload P2"}));
    EXPECT_EQ(service->manager()->identifier(), QStringLiteral("P2"));
    EXPECT_EQ(service->authorization(), VPNAuthorizationStatus::authorized);
}

TEST_F(VPNManagerServiceTest, LastDisconnectError)
{
    const TunnelError dropped(TunnelError::providerErrorDomain, 2, QStringLiteral("engine exited"));
    // Without a loaded profile, the fetch returns nullopt and makes no call to the fake.
    system.setLastDisconnectError(dropped);
    EXPECT_EQ(run(service->fetchLastDisconnectError()).get(), std::nullopt);
    EXPECT_TRUE(system.calls().isEmpty());

    ASSERT_TRUE(run(service->installIfNeeded()).value);
    EXPECT_EQ(run(service->fetchLastDisconnectError()).get(), dropped);
    EXPECT_EQ(system.count(QStringLiteral("lastDisconnectError P1")), 1);
}

TEST(VPNManagerBuildID, FieldsComeFromTheInformationDictionaryWithFallbacks)
{
    InfoDictionary::reset();
    // The build ID joins the bundle identifier, a fixed name, the short version, the build version
    // and a fixed suffix with "|".
    EXPECT_EQ(VPNManagerService::currentProfileBuildID(),
              InfoDictionary::string("CFBundleIdentifier").value() + "|quorvane-client|" +
                  InfoDictionary::string("CFBundleShortVersionString").value() + "|" +
                  InfoDictionary::string("CFBundleVersion").value() + "|system-extension-1");
    // With no dictionary override, fixed fallback values are used for every field.
    InfoDictionary::setOverride(std::nullopt);
    EXPECT_EQ(VPNManagerService::currentProfileBuildID(),
              QStringLiteral("com.quorvane.client|QuorvaneClient|0.6.8|1|system-extension-1"));
    // A non-string executable name still falls back, while a string version such as "52" is taken
    // as given.
    InfoDictionary::setOverride(QVariantMap{{"CFBundleExecutable", 5}, {"CFBundleVersion", "52"}});
    EXPECT_EQ(VPNManagerService::currentProfileBuildID(),
              QStringLiteral("com.quorvane.client|QuorvaneClient|0.6.8|52|system-extension-1"));

    const QString id = VPNManagerService::currentProfileBuildID();
    // Only a QString value exactly equal to the current ID counts as current; a missing
    // configuration, a missing key, the same text as bytes or an extra character all fail.
    const std::pair<std::optional<ProviderConfiguration>, bool> cases[] = {
        {std::nullopt, false},
        {ProviderConfiguration{}, false},
        {ProviderConfiguration{{"qvProfileBuildID", id.toUtf8()}}, false},
        {ProviderConfiguration{{"qvProfileBuildID", id + "x"}}, false},
        {ProviderConfiguration{{"qvProfileBuildID", id}}, true},
    };
    for (const auto &[configuration, current] : cases) {
        EXPECT_EQ(VPNManagerService::providerConfigurationIsCurrent(configuration), current);
    }
    // Restores the default dictionary so that later tests compute the usual build ID.
    InfoDictionary::reset();
}

TEST(VPNManagerErrorTexts, DescriptionsAndTextualForms)
{
    EXPECT_EQ(VPNManagerError::saveFailed("x").errorDescription(),
              QStringLiteral("couldn't save vpn config: x"));
    EXPECT_EQ(VPNManagerError::startFailed("x").errorDescription(),
              QStringLiteral("couldn't start the tunnel: x"));
    EXPECT_EQ(VPNManagerError::stopFailed("x").errorDescription(),
              QStringLiteral("couldn't stop the tunnel: x"));
    EXPECT_EQ(VPNManagerError::systemExtensionApprovalRequired().errorDescription(),
              QStringLiteral("allow the vpn tunnel service when Linux asks, then try again"));
    // debugDescription escapes quotes and newlines inside the quoted detail.
    EXPECT_EQ(VPNManagerError::startFailed("say \"hi\"\n").debugDescription(),
              QStringLiteral("startFailed(\"say \\\"hi\\\"\\n\")"));
    EXPECT_EQ(VPNManagerError::notLoaded().debugDescription(), QStringLiteral("notLoaded"));
}

TEST(DescribeNSError, PartsInOrder)
{
    EXPECT_EQ(describeNSError(TunnelError("Some.Domain", 4, "plain")),
              QStringLiteral("Some.Domain#4 | msg=plain"));

    TunnelError full(TunnelError::vpnErrorDomain, 5, "cannot write");
    // Parts are attached out of their printed order to show that describeNSError imposes its own
    // order.
    full.withDetail("path", "/x")
        .withUnderlying({"POSIX", 13, "Permission denied"})
        .withRecoverySuggestion("check permissions")
        .withFailureReason("read-only")
        .withDetail("attempt", "2");
    // Order: domain#code, msg, reason, suggestion, underlying as domain#code:message, the VPN
    // code's name for the VPN domain (code 5 becomes configurationReadWriteFailed), then the
    // details in the order they were added.
    EXPECT_EQ(describeNSError(full),
              QStringLiteral("TunnelSystemErrorDomain#5 | msg=cannot write | reason=read-only | "
                             "suggestion=check permissions | underlying=POSIX#13:Permission denied | "
                             "nevpn=configurationReadWriteFailed | path=/x | attempt=2"));
}
