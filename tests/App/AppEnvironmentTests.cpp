/*
 * Tests how AppEnvironment is built from a keychain store, API client, settings and config writer,
 * which store reads happen while building, and how the engine secret is made, cached, stored and
 * retried after store failures. A logging store wraps a failing store, so each test can script
 * failures and check the exact order of reads and writes. A recording client answers only the
 * config download, and every other call fails with not-found. The last two tests build the live
 * environment over a scoped data home with an encrypted secrets file.
 */
#include "App/AppConfig.h"
#include "App/AppEnvironment.h"
#include "Core/API/APIError.h"
#include "Core/API/MockAPIClient.h"
#include "Core/API/URLSessionAPIClient.h"
#include "Core/Config/ScopedDataHome.h"
#include "Core/Security/EncryptedFileKeychainStore.h"
#include "Core/Security/KeychainStore.h"
#include "Core/Utilities/FilePaths.h"
#include "Platform/InfoDictionary.h"
#include "support/AsyncTest.h"
#include "support/FailingKeychainStore.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Account = KeychainStore::Account;
// Every account here is saved and loaded under this service; the restore test passes only because
// the environment reads the same one.
const QString service = QStringLiteral("com.quorvane.client");

// Logs every operation that reaches the store, reads included, over a store whose failures the test sets.
class LoggingKeychainStore final : public KeychainStoring
{
public:
    // Storage and scripted failures live here; tests seed and inspect it directly, so seeding
    // never shows up in the log.
    FailingKeychainStore inner;
    // Entries read "save <account>", "load <account>" or "remove <account>" in call order; tests
    // clear it just before the step they check.
    QStringList log;

    void save(const QByteArray &data, const QString &s, const QString &account) override
    {
        // Logged before delegating, so an operation the inner store fails still appears.
        log.append(QStringLiteral("save ") + account);
        inner.save(data, s, account);
    }
    std::optional<QByteArray> load(const QString &s, const QString &account) override
    {
        log.append(QStringLiteral("load ") + account);
        return inner.load(s, account);
    }
    void remove(const QString &s, const QString &account) override
    {
        log.append(QStringLiteral("remove ") + account);
        inner.remove(s, account);
    }
};

// The throw inside the coroutine body is caught by the task and rethrown to whoever awaits it, as
// a not-found API error; the co_return only makes this a coroutine of type T.
template <typename T>
QCoro::Task<T> notScripted()
{
    throw APIError::notFound();
    co_return T{};
}

// Records what the configuration download is asked for and answers with the demo configuration.
class RecordingAPIClient final : public APIClientProtocol
{
public:
    // One row per config download, keeping the arguments so tests can check what the environment's
    // providers fed in.
    struct ConfigCall
    {
        QString accessToken;
        QString deviceID;
        std::optional<QString> preferredServerID;
        std::optional<QString> protocolMode;
    };
    std::vector<ConfigCall> configCalls;

    QCoro::Task<VPNConfigResponse> fetchSingBoxConfig(QString accessToken, QString deviceID,
                                                      std::optional<QString> preferredServerID,
                                                      std::optional<QString> protocolMode,
                                                      std::stop_token) override
    {
        configCalls.push_back({accessToken, deviceID, preferredServerID, protocolMode});
        // Answers with profile ID profile_42; the tests look for that ID both in the outcome and
        // in the store's lastProfileID account.
        co_return VPNConfigResponse{QStringLiteral("profile_42"),
                                    7,
                                    ServiceTime(),
                                    QStringLiteral("auto"),
                                    QStringLiteral("0.1.0"),
                                    QStringLiteral("1.13.11"),
                                    MockAPIClient::sampleConfig()};
    }

    QCoro::Task<AuthResponse> login(QString, QString, DeviceInfo, std::stop_token) override
    {
        return notScripted<AuthResponse>();
    }
    QCoro::Task<AuthResponse> refreshToken(QString, QString, std::stop_token) override
    {
        return notScripted<AuthResponse>();
    }
    QCoro::Task<DeviceRegistrationResponse> registerDevice(DeviceInfo, QString, std::stop_token) override
    {
        return notScripted<DeviceRegistrationResponse>();
    }
    QCoro::Task<SubscriptionStatus> fetchSubscriptionStatus(QString, QString, std::stop_token) override
    {
        return notScripted<SubscriptionStatus>();
    }
    QCoro::Task<ServerListResponse> fetchServers(QString, QString, std::stop_token) override
    {
        return notScripted<ServerListResponse>();
    }
    QCoro::Task<BillingPortalResponse> createBillingPortalSession(QString, QString, std::optional<QUrl>,
                                                                  std::stop_token) override
    {
        return notScripted<BillingPortalResponse>();
    }
    QCoro::Task<ReferralStatus> fetchReferralStatus(QString, QString, std::stop_token) override
    {
        return notScripted<ReferralStatus>();
    }
    QCoro::Task<ReferralRedeemResponse> redeemReferralCode(QString, QString, QString,
                                                           std::stop_token) override
    {
        return notScripted<ReferralRedeemResponse>();
    }
    QCoro::Task<BugReportResponse> submitBugReport(QString, std::optional<QString>, QString, QString,
                                                   std::stop_token) override
    {
        return notScripted<BugReportResponse>();
    }
};

struct EnvironmentFixture : ::testing::Test
{
    // Creates support/config under the temporary directory up front, so the writer's target folder
    // exists before any test writes.
    EnvironmentFixture() { QDir(dir.path()).mkpath(QStringLiteral("support/config")); }

    std::unique_ptr<AppEnvironment> make()
    {
        // Null identity and session make the environment build its own from the store; the writer
        // is rooted at the temporary support folder, and false turns the simulated connection off.
        return std::make_unique<AppEnvironment>(store, nullptr, api, nullptr,
                                                ConfigWriter(dir.filePath(QStringLiteral("support"))), false,
                                                settings);
    }

    QTemporaryDir dir;
    // Shared with every environment a test makes, so the log and stored values survive a second
    // make(), as they would a restart.
    std::shared_ptr<LoggingKeychainStore> store = std::make_shared<LoggingKeychainStore>();
    std::shared_ptr<RecordingAPIClient> api = std::make_shared<RecordingAPIClient>();
    InMemorySettingsStore settings;
};

} // namespace

// Each case installs an info-dictionary override, with no key for the absent case, and expects the
// default for every value except the last, well-formed URL.
TEST(AppConfig, TheInformationPropertyIsUsedOnlyWhenItIsANonEmptyURL)
{
    const QUrl fallback = AppConfig::defaultAPIBaseURL();
    // Pins the default's length, scheme and path rather than its full text.
    EXPECT_EQ(fallback.toString().size(), 36);
    EXPECT_EQ(fallback.scheme(), QStringLiteral("https"));
    EXPECT_EQ(fallback.path(), QStringLiteral("/api/v1/"));

    const struct
    {
        std::optional<QVariant> value;
        QUrl expected;
    } cases[] = {
        {std::nullopt, fallback},
        {QVariant(QString()), fallback},
        {QVariant(7), fallback},
        {QVariant(QStringLiteral("http://bad host/")), fallback},
        {QVariant(QStringLiteral("https://staging.example/api/v1/")),
         QUrl(QStringLiteral("https://staging.example/api/v1/"))},
    };
    for (const auto &c : cases) {
        QVariantMap dictionary;
        if (c.value) {
            dictionary.insert(QStringLiteral("QVAPIBaseURL"), *c.value);
        }
        InfoDictionary::setOverride(dictionary);
        EXPECT_EQ(AppConfig::apiBaseURL(), c.expected)
            << (c.value ? c.value->toString().toStdString() : "absent");
    }
    // Drops the override so later tests read the built dictionary again.
    InfoDictionary::reset();
}

// Building may read only auth.* accounts; the token saved beforehand makes the restored session
// authenticated, and no engine secret is read or cached yet.
TEST_F(EnvironmentFixture, TheSessionsRestoreIsTheOnlyReadWhileBuilding)
{
    store->inner.saveString(QStringLiteral("tok-1"), service, Account::accessToken);
    const auto env = make();
    // Identity and the engine secret are made on first use; the session reads its accounts at once.
    for (const auto &entry : std::as_const(store->log)) {
        EXPECT_TRUE(entry.startsWith(QStringLiteral("load auth."))) << entry.toStdString();
    }
    EXPECT_TRUE(store->log.contains(QStringLiteral("load ") + Account::accessToken));
    EXPECT_TRUE(env->session()->isAuthenticated());
    EXPECT_FALSE(env->useSimulatedConnection());
    EXPECT_FALSE(env->cachedClashAPISecret());
    // With a writer given, the current config path sits under the temporary support folder.
    EXPECT_EQ(env->configService().writer().currentURL(),
              dir.filePath(QStringLiteral("support/config/current.json")));
}

// Given an identity and a session, the environment touches the store not at all; std::nullopt
// picks the default writer under application support, and true turns on the simulated connection.
TEST_F(EnvironmentFixture, GivenIdentityAndSessionAreUsedAsTheyAre)
{
    auto identity = std::make_shared<DeviceIdentityService>(store, service, Account::deviceID);
    auto session = std::make_shared<SessionManager>(store, service);
    // Clears what building the given objects logged, so only the environment's own reads would
    // count.
    store->log.clear();
    const AppEnvironment env(store, identity, api, session, std::nullopt, true, settings);
    EXPECT_TRUE(store->log.isEmpty());
    EXPECT_EQ(env.identity(), identity);
    EXPECT_EQ(env.session(), session);
    EXPECT_TRUE(env.useSimulatedConnection());
    EXPECT_EQ(env.configService().writer().currentURL(),
              FilePaths::applicationSupport() + QStringLiteral("/config/current.json"));
}

// The secret is 64 uppercase hex characters. The first call loads, finds nothing and saves. Later
// calls use the cache, a new environment loads the stored one, and a stored empty string counts as
// missing and is replaced.
TEST_F(EnvironmentFixture, TheEngineSecretIsMadeOnceStoredAndKept)
{
    auto env = make();
    store->log.clear();
    const QString secret = env->requireClashAPISecret();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{64}$")).match(secret).hasMatch())
        << secret.toStdString();
    EXPECT_EQ(store->log, (QStringList{QStringLiteral("load ") + Account::clashAPISecret,
                                       QStringLiteral("save ") + Account::clashAPISecret}));
    EXPECT_EQ(store->inner.loadString(service, Account::clashAPISecret), secret);

    store->log.clear();
    EXPECT_EQ(env->requireClashAPISecret(), secret);
    EXPECT_TRUE(store->log.isEmpty()) << "the cached secret needs no store";

    // After a restart the stored secret is loaded, not made again.
    env = make();
    EXPECT_EQ(env->requireClashAPISecret(), secret);

    // A stored empty secret is no secret.
    store->inner.saveString(QString(), service, Account::clashAPISecret);
    env = make();
    const QString replaced = env->requireClashAPISecret();
    EXPECT_EQ(replaced.size(), 64);
    EXPECT_NE(replaced, secret);
    EXPECT_EQ(store->inner.loadString(service, Account::clashAPISecret), replaced);
}

// A failed load or save throws EnvironmentError of kind clashAPISecretUnavailable. Nothing is
// cached on failure, so the call after heal() reads and saves again.
TEST_F(EnvironmentFixture, StoreFailuresAreReportedAndTriedAgainNextTime)
{
    auto env = make();
    // The load failure the inner store scripts surfaces as unexpectedData, lowercased after a
    // fixed prefix.
    const QString expectedText = QStringLiteral("couldn't persist tunnel stats secret: ") +
                                 KeychainError::unexpectedData().description().toLower();

    store->inner.failLoads();
    try {
        env->requireClashAPISecret();
        ADD_FAILURE() << "an unreadable store must fail";
    } catch (const AppEnvironment::EnvironmentError &error) {
        EXPECT_EQ(error.kind(), AppEnvironment::EnvironmentError::Kind::clashAPISecretUnavailable);
        EXPECT_EQ(error.description(), expectedText);
    }
    store->inner.heal();

    store->inner.failSavesTo(Account::clashAPISecret);
    EXPECT_THROW(env->requireClashAPISecret(), AppEnvironment::EnvironmentError);
    EXPECT_FALSE(env->cachedClashAPISecret()) << "a secret that was not stored must not be used";

    store->inner.heal();
    const QString secret = env->requireClashAPISecret();
    EXPECT_EQ(env->cachedClashAPISecret(), secret);
    EXPECT_EQ(store->inner.loadString(service, Account::clashAPISecret), secret);
}

// Settings feed the config download: an absent key is sent as nullopt, an empty preferred server
// is dropped to nullopt, but an empty protocol mode is sent as an empty string.
TEST_F(EnvironmentFixture, ThePipelinesProvidersReadTheStoreAndTheSettings)
{
    store->inner.saveString(QStringLiteral("tok-1"), service, Account::accessToken);
    store->inner.saveString(QStringLiteral("DEVICE-1"), service, Account::deviceID);
    const struct
    {
        std::optional<QString> preferredServer;
        std::optional<QString> protocolMode;
        std::optional<QString> sentServer;
        std::optional<QString> sentMode;
    } cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {QString(), QString(), std::nullopt, QString()},
        {QStringLiteral("srv-7"), QStringLiteral("hy2"), QStringLiteral("srv-7"), QStringLiteral("hy2")},
    };
    for (const auto &c : cases) {
        // Writes or removes both keys in every case, so no value carries over from the case
        // before.
        for (const auto &[key, value] : {std::pair{QStringLiteral("preferredServerID"), c.preferredServer},
                                         std::pair{QStringLiteral("protocolMode"), c.protocolMode}}) {
            if (value) {
                settings.setValue(key, *value);
            } else {
                settings.remove(key);
            }
        }
        auto env = make();
        EXPECT_EQ(env->preferredServerID(), c.sentServer);
        // Cleared after make(), so only the fetch below is counted.
        api->configCalls.clear();
        const auto outcome = runTask(env->configService().fetchAndPersist());
        ASSERT_TRUE(outcome.done());
        EXPECT_EQ(outcome.get().profileID, QStringLiteral("profile_42"));
        ASSERT_EQ(api->configCalls.size(), 1u);
        const auto &call = api->configCalls[0];
        EXPECT_EQ(call.accessToken, QStringLiteral("tok-1"));
        EXPECT_EQ(call.deviceID, QStringLiteral("DEVICE-1"));
        EXPECT_EQ(call.preferredServerID, c.sentServer);
        EXPECT_EQ(call.protocolMode, c.sentMode);
    }
    EXPECT_EQ(store->inner.loadString(service, Account::lastProfileID), QStringLiteral("profile_42"));

    // The profile saver's failure is ignored.
    store->inner.failSavesTo(Account::lastProfileID);
    auto env = make();
    // Still yields a value, because fetchAndPersist does not fail when the profile ID save does.
    EXPECT_TRUE(runTask(env->configService().fetchAndPersist()).value.has_value());
}

// The live build over a scoped data home restores the session from secrets saved earlier to the
// same file with the device-derived key, and takes the base URL from the override.
TEST(AppEnvironmentLive, BuildsOnTheSecretsFileAndRestoresTheSession)
{
    const ScopedDataHome home;
    InfoDictionary::setOverride(
        QVariantMap{{QStringLiteral("QVAPIBaseURL"), QStringLiteral("https://staging.example/api/v1/")}});
    const QString secretsPath = FilePaths::applicationSupport() + QStringLiteral("/secrets.dat");
    {
        // A previous run signed in.
        EncryptedFileKeychainStore earlier(secretsPath, EncryptedFileKeychainStore::deriveDeviceKey());
        // The enclosing block ends this store's life before live() builds its own over the same
        // path.
        earlier.saveString(QStringLiteral("tok-1"), service, Account::accessToken);
        earlier.saveString(QStringLiteral("a@example.com"), service, Account::userEmail);
    }
    QNetworkAccessManager network;
    const auto env = AppEnvironment::live(&network);
    // Reset right after building; the client checked below still has the overridden URL, and later
    // tests see the built dictionary.
    InfoDictionary::reset();

    // dynamic_cast confirms the live build chose the encrypted file store and the URL-session
    // client.
    const auto *store = dynamic_cast<EncryptedFileKeychainStore *>(env->keychain().get());
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->url(), secretsPath);
    const auto *client = dynamic_cast<URLSessionAPIClient *>(env->api().get());
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->baseURL(), QUrl(QStringLiteral("https://staging.example/api/v1/")));
    EXPECT_EQ(env->network(), &network);
    EXPECT_TRUE(env->session()->isAuthenticated());
    EXPECT_EQ(env->session()->userEmail(), QStringLiteral("a@example.com"));
    EXPECT_FALSE(env->session()->storageErrorMessage());
    EXPECT_FALSE(env->useSimulatedConnection());
    EXPECT_EQ(env->configService().writer().currentURL(),
              FilePaths::applicationSupport() + QStringLiteral("/config/current.json"));
}

// Building succeeds over a secrets file that cannot be read: the session is signed out with a
// storage error message, and the store still accepts a new engine secret.
TEST(AppEnvironmentLive, AnUnreadableSecretsFileIsAStorageWarningNotAFailure)
{
    const ScopedDataHome home;
    QDir().mkpath(FilePaths::applicationSupport());
    QFile garbage(FilePaths::applicationSupport() + QStringLiteral("/secrets.dat"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("not a sealed store");
    garbage.close();

    QNetworkAccessManager network;
    const auto env = AppEnvironment::live(&network);
    EXPECT_FALSE(env->session()->isAuthenticated());
    EXPECT_TRUE(env->session()->storageErrorMessage());
    // The store works again at once: the engine secret can be made and kept.
    EXPECT_EQ(env->requireClashAPISecret().size(), 64);
}
