/*
 * Tests for ConfigService::fetchAndPersist, run against a fake subscription HTTP service or a stub
 * API that answers at once. The fixture builds the service with callbacks that append their names
 * to a list guarded by a mutex, so tests can check the order and count of identity, token and save
 * calls. Its writer gets a rename hook that checks from another thread whether the writer lock is
 * free, and that can fail the promotion into current.json. The tests check that a success stores
 * the migrated config and sends the expected headers, and that failures keep the cached file and
 * never reach the save callback. They also check a token change during the fetch, and
 * cancellation.
 */
#include "Core/API/URLSessionAPIClient.h"
#include "Core/Concurrency/ErrorBase.h"
#include "Core/Config/ConfigService.h"
#include "Core/Config/ConfigServiceError.h"
#include "Core/Utilities/FilePaths.h"

#include "ScopedDataHome.h"
#include "support/AsyncTest.h"
#include "support/FakeSubscriptionService.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <stdexcept>

namespace {

// The fake is told to answer this path, so it must match the path the client requests.
const QString kConfigPath = QStringLiteral("/api/v1/client/sing-box-config");

// Lets JSON be written with single quotes: every ' becomes ", so no string written this way can
// hold an apostrophe.
QByteArray j(const char *text)
{
    return QByteArray(text).replace('\'', '"');
}

// The config is spliced in raw after "config":, so it can be any JSON value, e.g. the string 'just
// text' in the configNotAnObject case.
QByteArray configAnswer(const QByteArray &config)
{
    return j("{'profile_id':'profile-9','config_version':7,'expires_at':'2030-01-01T00:00:00Z',"
             "'recommended_protocol':'auto','min_client_version':'0.1.0','sing_box_version':'1.13.11','"
             "config':") +
           config + "}";
}

// Needs the "chrome" uTLS fingerprint added before it passes validation.
const QByteArray kLegacyConfig =
    j("{'inbounds':[{'type':'tun','tag':'tun-in'}],"
      "'outbounds':[{'type':'vless','tag':'vless-a','tls':{'enabled':true,'reality':{'enabled':true}}},"
      "{'type':'trojan','tag':'trojan-b'}],'route':{'final':'vless-a'}}");

// Thrown by the identity callback; its description is the text that downloadFailed carries in
// identityFailureIsADownloadFailureWithoutRequest.
class KeychainBroke final : public ErrorBase
{
public:
    QString description() const override { return QStringLiteral("keychain broke"); }
};

// Returns the ConfigServiceError if get() throws one, and nullopt on success or on any other
// exception, so comparing with an expected error fails in both of those cases.
std::optional<ConfigServiceError> serviceErrorOf(const Outcome<ConfigService::Outcome> &outcome)
{
    try {
        outcome.get();
    } catch (const ConfigServiceError &error) {
        return error;
    } catch (...) {
    }
    return std::nullopt;
}

class ConfigServiceTest : public ::testing::Test
{
protected:
    // A port of 0 means the fake did not start, and every request would fail for the wrong reason.
    void SetUp() override { ASSERT_NE(port, 0); }

    ConfigService &service()
    {
        // Built once per test on first use; the callbacks read the fixture fields when called, so
        // tests may set identityFails, failPromotion or the token before or after this.
        if (!m_service) {
            ConfigWriter writer(FilePaths::applicationSupport(), [this](const QString &from,
                                                                        const QString &to, QString *error) {
                // Runs on the worker inside the write: ask another thread whether the lock is free.
                const bool lockFree = std::async(std::launch::async, [this] {
                                          // Tried on a separate thread, because the thread running
                                          // the hook may itself hold the lock.
                                          const bool got = m_service->writerLock().try_lock();
                                          if (got) {
                                              // Released at once so the writer itself is never
                                              // blocked by the probe.
                                              m_service->writerLock().unlock();
                                          }
                                          return got;
                                      }).get();
                // Sticky: a single rename that finds the lock free marks the whole test.
                writtenWithoutLock = writtenWithoutLock || lockFree;
                // Only the promotion of new bytes into current.json fails; a rename from
                // previous.json into current.json is still let through.
                if (failPromotion && to.endsWith(QStringLiteral("current.json")) &&
                    !from.endsWith(QStringLiteral("previous.json"))) {
                    *error = QStringLiteral("disk \"full\"");
                    return false;
                }
                // Every other rename goes to POSIX rename, which replaces an existing target.
                return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
            });
            m_service = std::make_unique<ConfigService>(
                api, ConfigNormalizer(), ConfigValidator(), std::move(writer),
                [this] {
                    // Each callback records its name, so a test can see which steps ran and in
                    // what order.
                    record("identity");
                    if (identityFails) {
                        throw KeychainBroke();
                    }
                    // The device id is checked later as the X-Device-ID header.
                    return DeviceInfo{QStringLiteral("device-1"), {}, {}, {}, {}, {}};
                },
                [this] {
                    record("token");
                    // The token is read under the mutex because the test may change it with
                    // setToken while a fetch runs.
                    const std::lock_guard lock(m_mutex);
                    return m_token;
                },
                [this](const QString &profileID) { record("save " + profileID); },
                [this] {
                    record("preferredServer");
                    return std::optional<QString>(QStringLiteral("node-1"));
                },
                [this] {
                    record("protocolMode");
                    return std::optional<QString>(QStringLiteral("hy2"));
                });
        }
        return *m_service;
    }

    void setToken(std::optional<QString> token)
    {
        const std::lock_guard lock(m_mutex);
        m_token = std::move(token);
    }
    void record(const QString &call)
    {
        const std::lock_guard lock(m_mutex);
        m_calls.append(call);
    }
    QStringList calls()
    {
        const std::lock_guard lock(m_mutex);
        return m_calls;
    }

    QString currentFile() const
    {
        return FilePaths::applicationSupport() + QStringLiteral("/config/current.json");
    }
    std::optional<QByteArray> currentBytes() const
    {
        QFile file(currentFile());
        return file.open(QIODevice::ReadOnly) ? std::optional(file.readAll()) : std::nullopt;
    }
    // Seeds a cached file so that failure tests can check it is left byte for byte.
    void putCurrent(const QByteArray &bytes)
    {
        FilePaths::ensureDirectories();
        QFile file(currentFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Declared first so that it stops last, after the manager has closed its connections.
    FakeSubscriptionService fake;
    // Initialised after fake is constructed, because members initialise in declaration order.
    int port = fake.start();
    QNetworkAccessManager manager;
    URLSessionAPIClient api{fake.baseURL(), &manager};

    ScopedDataHome m_dataHome;
    bool identityFails = false;
    bool failPromotion = false;
    // Atomic because the hook sets it from the writer's thread while the test reads it.
    std::atomic<bool> writtenWithoutLock = false;

private:
    std::mutex m_mutex;
    std::optional<QString> m_token = QStringLiteral("tok-1");
    QStringList m_calls;
    std::unique_ptr<ConfigService> m_service;
};

TEST_F(ConfigServiceTest, withoutTokenFailsBeforeAnyRequest)
{
    setToken(std::nullopt);
    const auto outcome = runTask(service().fetchAndPersist());
    EXPECT_EQ(serviceErrorOf(outcome), ConfigServiceError::notAuthenticated());
    // Only the token was asked for: a missing token stops the fetch before identity lookup and
    // before any request.
    EXPECT_EQ(calls(), QStringList{"token"});
    EXPECT_TRUE(fake.requests().isEmpty());
}

TEST_F(ConfigServiceTest, storesTheMigratedConfigurationUnderTheLockAndReportsIt)
{
    fake.respond("GET", kConfigPath, {200, configAnswer(kLegacyConfig)});
    const auto outcome = runTask(service().fetchAndPersist());
    ASSERT_TRUE(outcome.value.has_value()) << describeException(outcome.error).toStdString();

    const std::optional<QByteArray> stored = currentBytes();
    ASSERT_TRUE(stored.has_value());
    const QJsonObject utls =
        QJsonDocument::fromJson(*stored).object()["outbounds"][0]["tls"]["utls"].toObject();
    // The legacy config has REALITY without uTLS; the stored file shows that migration added the
    // chrome fingerprint.
    EXPECT_EQ(utls, QJsonObject({{"enabled", true}, {"fingerprint", "chrome"}}));

    const ConfigService::Outcome &result = *outcome.value;
    EXPECT_EQ(result.configURL, service().writer().currentURL());
    EXPECT_EQ(result.configURL, currentFile());
    EXPECT_EQ(result.profileID, QStringLiteral("profile-9"));
    EXPECT_EQ(result.configVersion, 7);
    EXPECT_EQ(result.summary, ConfigValidator().validate(*stored));

    // The token is read twice, once for the request and again before the save, which is how
    // tokenChangedDuringTheFetchDropsTheConfiguration detects a new user.
    EXPECT_EQ(calls(), QStringList({"token", "identity", "preferredServer", "protocolMode", "token",
                                    "save profile-9"}));
    const auto request = fake.lastRequest();
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->header("Authorization"), QByteArray("Bearer tok-1"));
    EXPECT_EQ(request->header("X-Device-ID"), QByteArray("device-1"));
    EXPECT_EQ(request->header("X-Preferred-Server"), QByteArray("node-1"));
    EXPECT_EQ(request->header("X-Protocol-Mode"), QByteArray("hy2"));
    // Every rename during the write found the lock taken, so the file was written under the writer
    // lock.
    EXPECT_FALSE(writtenWithoutLock);
}

struct FailureCase
{
    const char *name;
    int status;
    QByteArray body;
    ConfigServiceError expected;
};

void PrintTo(const FailureCase &c, std::ostream *os)
{
    *os << c.name;
}

class ConfigServiceFailureTest : public ConfigServiceTest, public ::testing::WithParamInterface<FailureCase>
{};

TEST_P(ConfigServiceFailureTest, failureKeepsTheCachedFile)
{
    const FailureCase &c = GetParam();
    putCurrent("cached");
    fake.respond("GET", kConfigPath, {c.status, c.body});
    const auto outcome = runTask(service().fetchAndPersist());
    const auto error = serviceErrorOf(outcome);
    ASSERT_TRUE(error.has_value()) << describeException(outcome.error).toStdString();
    // The notValidJSON error carries the parser's message, which the table cannot know, so only
    // the kinds are compared.
    if (c.expected.kind() == ConfigServiceError::Kind::validationFailed &&
        c.expected.validationError()->kind() == ConfigValidationError::Kind::notValidJSON) {
        ASSERT_EQ(error->kind(), c.expected.kind());
        EXPECT_EQ(error->validationError()->kind(), ConfigValidationError::Kind::notValidJSON);
    } else {
        EXPECT_EQ(*error, c.expected) << error->description().toStdString();
    }
    EXPECT_EQ(currentBytes(), QByteArray("cached"));
    EXPECT_FALSE(calls().contains("save profile-9"));
}

// The unknownFinalAfterMigration case shows that migration does not repair a route.final naming no
// outbound tag.
const FailureCase kFailures[] = {
    {"unauthorized", 401, j("{'error':'unauthorized'}"),
     ConfigServiceError::apiFailed(APIError::unauthorized())},
    {"noTunInbound", 200, configAnswer(j("{'outbounds':[{'type':'trojan','tag':'t'}]}")),
     ConfigServiceError::validationFailed(ConfigValidationError::noTUNInbound())},
    {"configNotAnObject", 200, configAnswer(j("'just text'")),
     ConfigServiceError::validationFailed(ConfigValidationError::notValidJSON({}))},
    {"unknownFinalAfterMigration", 200,
     configAnswer(j("{'inbounds':[{'type':'tun'}],'outbounds':[{'type':'dns','tag':'dns-out'},"
                    "{'type':'trojan','tag':'t'}],'route':{'final':'gone'}}")),
     ConfigServiceError::validationFailed(ConfigValidationError::unknownRouteFinal(QStringLiteral("gone")))},
};

INSTANTIATE_TEST_SUITE_P(Failures, ConfigServiceFailureTest, ::testing::ValuesIn(kFailures),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ConfigServiceTest, identityFailureIsADownloadFailureWithoutRequest)
{
    identityFails = true;
    const auto outcome = runTask(service().fetchAndPersist());
    // The identity error is turned into downloadFailed with its description, and no request goes
    // out.
    EXPECT_EQ(serviceErrorOf(outcome), ConfigServiceError::downloadFailed(QStringLiteral("keychain broke")));
    EXPECT_TRUE(fake.requests().isEmpty());
}

TEST_F(ConfigServiceTest, writerFailureCarriesTheWriterErrorsTextualForm)
{
    putCurrent("cached");
    failPromotion = true;
    fake.respond("GET", kConfigPath, {200, configAnswer(kLegacyConfig)});
    const auto outcome = runTask(service().fetchAndPersist());
    const auto error = serviceErrorOf(outcome);
    ASSERT_TRUE(error.has_value());
    // Trace: the hook says disk "full"; promoteFailed wraps it as promoteFailed("disk \"full\"");
    // writeFailed keeps that text, and its description quotes and escapes it once more.
    EXPECT_EQ(*error, ConfigServiceError::writeFailed(QStringLiteral(R"x(promoteFailed("disk \"full\""))x")));
    EXPECT_EQ(error->description(),
              QStringLiteral(R"x(writeFailed("promoteFailed(\"disk \\\"full\\\"\")"))x"));
    EXPECT_EQ(currentBytes(), QByteArray("cached"));
    EXPECT_FALSE(calls().contains("save profile-9"));
}

TEST_F(ConfigServiceTest, tokenChangedDuringTheFetchDropsTheConfiguration)
{
    // The last field asks the fake to hold the answer until release(); heldCount shows the request
    // arrived.
    fake.respond("GET", kConfigPath, {200, configAnswer(kLegacyConfig), "application/json", true});
    const auto outcome = track(service().fetchAndPersist());
    ASSERT_TRUE(waitUntil([&] { return fake.heldCount() == 1; }));
    // The writer lock is free while the request is under way: sign-out can take it.
    ASSERT_TRUE(service().writerLock().try_lock());
    service().writerLock().unlock();
    // The response arrives for tok-1, but the second token read sees tok-2, so nothing is stored.
    setToken(QStringLiteral("tok-2")); // another user signed in meanwhile
    fake.release();
    ASSERT_TRUE(waitUntil([&] { return outcome->done(); }));
    EXPECT_EQ(serviceErrorOf(*outcome), ConfigServiceError::notAuthenticated());
    EXPECT_FALSE(currentBytes().has_value());
    EXPECT_FALSE(calls().contains("save profile-9"));
}

// Answers the configuration request at once and lets the test act just after the download.
class AnsweringAPI final : public APIClientProtocol
{
public:
    // Called inside fetchSingBoxConfig before the response is returned, so a test can cancel or
    // throw between the download and the write.
    std::function<void()> afterDownload;

    QCoro::Task<VPNConfigResponse> fetchSingBoxConfig(QString, QString, std::optional<QString>,
                                                      std::optional<QString>, std::stop_token) override
    {
        VPNConfigResponse response;
        response.profileID = QStringLiteral("profile-1");
        response.rawConfigJSON = kLegacyConfig;
        afterDownload();
        co_return response;
    }

    QCoro::Task<AuthResponse> login(QString, QString, DeviceInfo, std::stop_token) override { unused(); }
    QCoro::Task<AuthResponse> refreshToken(QString, QString, std::stop_token) override { unused(); }
    QCoro::Task<DeviceRegistrationResponse> registerDevice(DeviceInfo, QString, std::stop_token) override
    {
        unused();
    }
    QCoro::Task<SubscriptionStatus> fetchSubscriptionStatus(QString, QString, std::stop_token) override
    {
        unused();
    }
    QCoro::Task<ServerListResponse> fetchServers(QString, QString, std::stop_token) override { unused(); }
    QCoro::Task<BillingPortalResponse> createBillingPortalSession(QString, QString, std::optional<QUrl>,
                                                                  std::stop_token) override
    {
        unused();
    }
    QCoro::Task<ReferralStatus> fetchReferralStatus(QString, QString, std::stop_token) override { unused(); }
    QCoro::Task<ReferralRedeemResponse> redeemReferralCode(QString, QString, QString,
                                                           std::stop_token) override
    {
        unused();
    }
    QCoro::Task<BugReportResponse> submitBugReport(QString, std::optional<QString>, QString, QString,
                                                   std::stop_token) override
    {
        unused();
    }

private:
    // The service under test should call only fetchSingBoxConfig; any other call throws an
    // APIError.
    [[noreturn]] static void unused() { throw APIError::unknown(QStringLiteral("not part of this test")); }
};

// Uses the default ConfigWriter, a fixed token and no preferred server or protocol; saved collects
// the profile ids that reach the save callback.
ConfigService answeringService(AnsweringAPI &api, QStringList &saved)
{
    return ConfigService(
        api, ConfigNormalizer(), ConfigValidator(), ConfigWriter(),
        [] { return DeviceInfo{QStringLiteral("device-1"), {}, {}, {}, {}, {}}; },
        [] { return std::optional<QString>(QStringLiteral("tok")); },
        [&saved](const QString &id) { saved.append(id); }, [] { return std::optional<QString>(); },
        [] { return std::optional<QString>(); });
}

TEST(ConfigServiceCancellation, cancellingAfterTheDownloadWritesNothing)
{
    ScopedDataHome dataHome;
    AnsweringAPI api;
    std::stop_source stop;
    // The stop is requested after the download but before anything is written.
    api.afterDownload = [&] { stop.request_stop(); };
    QStringList saved;
    ConfigService service = answeringService(api, saved);

    const auto outcome = runTask(service.fetchAndPersist(stop.get_token()));
    // A stop request surfaces as CancellationError itself, not as a ConfigServiceError.
    EXPECT_TRUE(outcome.threw<CancellationError>());
    EXPECT_FALSE(QFile::exists(service.writer().currentURL()));
    EXPECT_TRUE(saved.isEmpty());

    // Without the cancellation the same answer is written.
    api.afterDownload = [] {};
    EXPECT_TRUE(runTask(service.fetchAndPersist()).value.has_value());
    EXPECT_TRUE(QFile::exists(service.writer().currentURL()));
    EXPECT_EQ(saved, QStringList{"profile-1"});
}

// Failures of the call that are not the service's own errors, a cancellation raised inside it included,
// are download failures rather than cancellations.
TEST(ConfigServiceCancellation, otherFailuresOfTheCallAreDownloadFailures)
{
    ScopedDataHome dataHome;
    AnsweringAPI api;
    QStringList saved;
    ConfigService service = answeringService(api, saved);
    // A CancellationError thrown by the call, with no stop request, becomes downloadFailed
    // carrying the text "CancellationError".
    api.afterDownload = [] { throw CancellationError(); };
    const auto cancelled = runTask(service.fetchAndPersist());
    EXPECT_EQ(serviceErrorOf(cancelled),
              ConfigServiceError::downloadFailed(QStringLiteral("CancellationError")));

    api.afterDownload = [] { throw std::runtime_error("socket gone"); };
    const auto failed = runTask(service.fetchAndPersist());
    EXPECT_EQ(serviceErrorOf(failed), ConfigServiceError::downloadFailed(QStringLiteral("socket gone")));
    EXPECT_FALSE(QFile::exists(service.writer().currentURL()));
    EXPECT_TRUE(saved.isEmpty());
}

} // namespace
