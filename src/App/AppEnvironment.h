#pragma once

#include "Core/API/APIClientProtocol.h"
#include "Core/Auth/AuthService.h"
#include "Core/Auth/SessionManager.h"
#include "Core/Concurrency/ErrorBase.h"
#include "Core/Config/ConfigService.h"
#include "Core/Config/ConfigWriter.h"
#include "Core/Device/DeviceIdentityService.h"
#include "Core/Security/HeldSecrets.h"
#include "Core/Security/KeychainStoring.h"
#include "Platform/SettingsStore.h"

#include <QString>

#include <memory>
#include <optional>

class QNetworkAccessManager;

// Builds and holds the service graph once: the secret store, the device identity, the service client, the
// session, the sign-in service and the configuration pipeline; and owns the engine API secret.
// Built and used on the main thread.
class AppEnvironment
{
public:
    class EnvironmentError final : public ErrorBase
    {
    public:
        enum class Kind { clashAPISecretUnavailable };

        // detail: the secret store's error text.
        static EnvironmentError clashAPISecretUnavailable(QString detail)
        {
            return EnvironmentError(Kind::clashAPISecretUnavailable, std::move(detail));
        }

        Kind kind() const { return m_kind; }
        const QString &detail() const { return m_detail; }
        QString description() const override;
        bool operator==(const EnvironmentError &) const = default;

    private:
        EnvironmentError(Kind kind, QString detail) : m_kind(kind), m_detail(std::move(detail)) {}
        Kind m_kind;
        QString m_detail;
    };

    // The service name of every secret-store entry the client keeps.
    static inline const QString keychainService = QStringLiteral("com.quorvane.client");

    // The live graph, in this order: the encrypted store on "secrets.dat" in the application-support
    // directory, the API base URL, the service client on network (the process's one network manager),
    // the configuration writer, then the environment itself.
    static std::unique_ptr<AppEnvironment> live(QNetworkAccessManager *network);
    // The same graph over the simulated service and the simulated connection, so that every screen works
    // with no service at hand. Its files go where live()'s go: a demo points those folders elsewhere first.
    static std::unique_ptr<AppEnvironment> demo(QNetworkAccessManager *network);

    // identity and session are made here when absent, as live() makes them; configWriter defaults to the
    // files under the application-support directory. settings: the user-defaults store.
    AppEnvironment(std::shared_ptr<KeychainStoring> keychain, std::shared_ptr<DeviceIdentityService> identity,
                   std::shared_ptr<APIClientProtocol> api, std::shared_ptr<SessionManager> session,
                   std::optional<ConfigWriter> configWriter = std::nullopt,
                   bool useSimulatedConnection = false, SettingsStore &settings = SettingsStore::standard(),
                   QNetworkAccessManager *network = nullptr);
    ~AppEnvironment();

    AppEnvironment(const AppEnvironment &) = delete;
    AppEnvironment &operator=(const AppEnvironment &) = delete;

    const std::shared_ptr<KeychainStoring> &keychain() const { return m_keychain; }
    const std::shared_ptr<DeviceIdentityService> &identity() const { return m_identity; }
    const std::shared_ptr<APIClientProtocol> &api() const { return m_api; }
    const std::shared_ptr<SessionManager> &session() const { return m_session; }
    AuthService &auth() const { return *m_auth; }
    ConfigService &configService() const { return *m_configService; }
    bool useSimulatedConnection() const { return m_useSimulatedConnection; }
    const std::optional<QString> &cachedClashAPISecret() const { return m_cachedClashAPISecret; }
    // The network manager the services share; null when the environment was given none.
    QNetworkAccessManager *network() const { return m_network; }

    // The engine API secret: cached, else stored, else made and stored. Throws EnvironmentError.
    QString requireClashAPISecret();

    // The user default "preferredServerID"; nothing when absent or empty.
    std::optional<QString> preferredServerID() const;

private:
    // The secret store and the configuration files in the application-support directory, over api.
    static std::unique_ptr<AppEnvironment> onDisk(std::shared_ptr<APIClientProtocol> api,
                                                  bool useSimulatedConnection,
                                                  QNetworkAccessManager *network);
    std::unique_ptr<ConfigService> makeConfigService(std::optional<ConfigWriter> writer);
    const QString &cacheClashAPISecret(const QString &secret);

    // Ahead of the graph: the configuration pipeline's providers read the settings.
    SettingsStore &m_settings;
    QNetworkAccessManager *m_network;

    std::shared_ptr<KeychainStoring> m_keychain;
    std::shared_ptr<DeviceIdentityService> m_identity;
    std::shared_ptr<APIClientProtocol> m_api;
    std::shared_ptr<SessionManager> m_session;
    std::unique_ptr<AuthService> m_auth;
    std::unique_ptr<ConfigService> m_configService;
    const bool m_useSimulatedConnection;
    std::optional<QString> m_cachedClashAPISecret;
    // The cached engine secret, hidden from the log.
    HeldSecret m_heldClashAPISecret;
};
