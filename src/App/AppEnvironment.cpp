/*
 * Assembles the client's service graph and owns the engine API secret. live() and demo() differ
 * only in the API client and the simulated-connection flag; both go through onDisk(), which opens
 * the encrypted secrets file under a freshly derived device key. The constructor fills in identity
 * and session, then builds the sign-in service and the configuration pipeline over the same store.
 * It gives the pipeline functions that read the store and the settings on demand.
 */
#include "App/AppEnvironment.h"

#include "App/AppConfig.h"
#include "Core/API/MockAPIClient.h"
#include "Core/API/URLSessionAPIClient.h"
#include "Core/Security/EncryptedFileKeychainStore.h"
#include "Core/Security/KeychainStore.h"
#include "Core/Utilities/FilePaths.h"
#include "Core/Utilities/Uuid.h"

namespace {

using Account = KeychainStore::Account;

// Absent and empty both give nothing, so a setting cleared to an empty text reads as no
// preference.
std::optional<QString> nonEmptySetting(const SettingsStore &settings, const QString &key)
{
    const auto value = settings.value(key);
    if (!value) {
        return std::nullopt;
    }
    QString text = value->toString();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    return text;
}

} // namespace

QString AppEnvironment::EnvironmentError::description() const
{
    // Lowered so it reads within the sentence: a detail of "Disk Full" gives "...: disk full".
    return QStringLiteral("couldn't persist tunnel stats secret: ") + m_detail.toLower();
}

std::unique_ptr<AppEnvironment> AppEnvironment::live(QNetworkAccessManager *network)
{
    // Read once here; a later change of the information dictionary does not reach a client already
    // made.
    const QUrl baseURL = AppConfig::apiBaseURL();
    return onDisk(std::make_shared<URLSessionAPIClient>(baseURL, network), false, network);
}

std::unique_ptr<AppEnvironment> AppEnvironment::demo(QNetworkAccessManager *network)
{
    return onDisk(std::make_shared<MockAPIClient>(), true, network);
}

std::unique_ptr<AppEnvironment> AppEnvironment::onDisk(std::shared_ptr<APIClientProtocol> api,
                                                       bool useSimulatedConnection,
                                                       QNetworkAccessManager *network)
{
    const QString secretsURL = FilePaths::applicationSupport() + QStringLiteral("/secrets.dat");
    // Derived at every start and never stored.
    const SymmetricKey key = EncryptedFileKeychainStore::deriveDeviceKey();
    auto keychain = std::make_shared<EncryptedFileKeychainStore>(secretsURL, key);
    ConfigWriter writer;
    return std::make_unique<AppEnvironment>(std::move(keychain), nullptr, std::move(api), nullptr,
                                            std::move(writer), useSimulatedConnection,
                                            SettingsStore::standard(), network);
}

// Fields initialise in declaration order, not in the order written here: m_identity, m_session,
// m_auth and m_configService read m_keychain, m_api, m_identity and m_settings, which the header
// declares earlier. Moving those declarations would hand them unset members.
AppEnvironment::AppEnvironment(std::shared_ptr<KeychainStoring> keychain,
                               std::shared_ptr<DeviceIdentityService> identity,
                               std::shared_ptr<APIClientProtocol> api,
                               std::shared_ptr<SessionManager> session,
                               std::optional<ConfigWriter> configWriter, bool useSimulatedConnection,
                               SettingsStore &settings, QNetworkAccessManager *network)
    : m_settings(settings), m_network(network), m_keychain(std::move(keychain)),
      m_identity(
          identity ? std::move(identity)
                   : std::make_shared<DeviceIdentityService>(m_keychain, keychainService, Account::deviceID)),
      m_api(std::move(api)),
      // Restores a previous sign-in from the store at once: the first read of the secrets file.
      m_session(session ? std::move(session) : std::make_shared<SessionManager>(m_keychain, keychainService)),
      m_auth(std::make_unique<AuthService>(m_api, m_session, m_identity)),
      m_configService(makeConfigService(std::move(configWriter))),
      m_useSimulatedConnection(useSimulatedConnection)
{}

AppEnvironment::~AppEnvironment() = default;

std::unique_ptr<ConfigService> AppEnvironment::makeConfigService(std::optional<ConfigWriter> writer)
{
    // The providers may run on the pipeline's worker threads: they touch only the store, which serialises
    // itself, and the settings store, which locks.
    auto keychain = m_keychain;
    auto identity = m_identity;
    SettingsStore &settings = m_settings;

    // The captured shared pointers keep the store and identity alive as long as the pipeline keeps
    // these functions; the ID is fetched, or made, on every call.
    auto identityProvider = [identity] { return DeviceInfo::current(identity->getOrCreateID()); };
    auto tokenProvider = [keychain] { return SessionManager::storedAccessToken(*keychain, keychainService); };
    // Every failure is swallowed, so failing to remember the last profile never fails a
    // configuration run.
    auto lastProfileSaver = [keychain](const QString &profileID) {
        try {
            keychain->saveString(profileID, keychainService, Account::lastProfileID);
        } catch (...) {
        }
    };
    // The settings store is captured by reference and must outlive the configuration service.
    auto preferredServerProvider = [&settings] {
        return nonEmptySetting(settings, QStringLiteral("preferredServerID"));
    };
    // Unlike the preferred server, an empty stored text is passed on as empty rather than as
    // nothing.
    auto protocolModeProvider = [&settings]() -> std::optional<QString> {
        const auto value = settings.value(QStringLiteral("protocolMode"));
        if (!value) {
            return std::nullopt;
        }
        return value->toString();
    };

    return std::make_unique<ConfigService>(
        *m_api, ConfigNormalizer(), ConfigValidator(), writer ? std::move(*writer) : ConfigWriter(),
        std::move(identityProvider), std::move(tokenProvider), std::move(lastProfileSaver),
        std::move(preferredServerProvider), std::move(protocolModeProvider));
}

// Order: memory cache, then store, then a new secret; an empty stored value counts as missing. A
// store failure on the read or the write is rethrown as EnvironmentError and nothing is cached, so
// the next call tries again.
QString AppEnvironment::requireClashAPISecret()
{
    if (m_cachedClashAPISecret) {
        return *m_cachedClashAPISecret;
    }
    std::optional<QString> stored;
    try {
        stored = m_keychain->loadString(keychainService, Account::clashAPISecret);
    } catch (...) {
        throw EnvironmentError::clashAPISecretUnavailable(describeException(std::current_exception()));
    }
    if (stored && !stored->isEmpty()) {
        return cacheClashAPISecret(*stored);
    }

    QString secret = newUuidString().remove(QLatin1Char('-')) + newUuidString().remove(QLatin1Char('-'));
    try {
        // Saved before caching: if the save throws, the secret is dropped and a later call makes
        // another.
        m_keychain->saveString(secret, keychainService, Account::clashAPISecret);
    } catch (...) {
        throw EnvironmentError::clashAPISecretUnavailable(describeException(std::current_exception()));
    }
    return cacheClashAPISecret(secret);
}

const QString &AppEnvironment::cacheClashAPISecret(const QString &secret)
{
    // Registered as held before it is cached; the returned reference points into the cache and is
    // copied out by the caller.
    m_heldClashAPISecret.hold(secret);
    m_cachedClashAPISecret = secret;
    return *m_cachedClashAPISecret;
}

std::optional<QString> AppEnvironment::preferredServerID() const
{
    return nonEmptySetting(m_settings, QStringLiteral("preferredServerID"));
}
