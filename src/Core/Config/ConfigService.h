#pragma once

#include "Core/API/APIClientProtocol.h"
#include "Core/Config/ConfigNormalizer.h"
#include "Core/Config/ConfigValidator.h"
#include "Core/Config/ConfigWriter.h"
#include "Core/Config/SingBoxConfigSummary.h"
#include "Core/Device/DeviceInfo.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>

// Fetches the engine configuration for the signed-in device, migrates and validates it, and writes it as
// the cached "current.json", in one call. Neither decides when to fetch nor retries nor refreshes tokens:
// its callers do.
class ConfigService
{
public:
    struct Outcome
    {
        QString configURL;
        SingBoxConfigSummary summary;
        QString profileID;
        qint64 configVersion = 0;

        bool operator==(const Outcome &) const = default;
    };

    // Throws on failure; the failure's text becomes downloadFailed.
    using IdentityProvider = std::function<DeviceInfo()>;
    // The current access token; nullopt when signed out. Also called from a worker thread.
    using TokenProvider = std::function<std::optional<QString>()>;
    using LastProfileSaver = std::function<void(const QString &profileID)>;
    using PreferredServerProvider = std::function<std::optional<QString>()>;
    // The protocol-mode setting's raw value as stored.
    using ProtocolModeProvider = std::function<std::optional<QString>()>;

    // api must outlive the service.
    ConfigService(APIClientProtocol &api, ConfigNormalizer normalizer, ConfigValidator validator,
                  ConfigWriter writer, IdentityProvider identityProvider, TokenProvider tokenProvider,
                  LastProfileSaver lastProfileSaver, PreferredServerProvider preferredServerProvider,
                  ProtocolModeProvider protocolModeProvider);

    ConfigService(const ConfigService &) = delete;
    ConfigService &operator=(const ConfigService &) = delete;

    // Throws ConfigServiceError, or CancellationError once stop was requested after the download.
    // Migration, validation and the file write run on worker threads; the service must outlive the call.
    QCoro::Task<Outcome> fetchAndPersist(std::stop_token stop = {});

    // Sign-out deletes the cached files through the writer while holding writerLock.
    const ConfigWriter &writer() const { return m_writer; }
    std::mutex &writerLock() { return m_writerLock; }

private:
    enum class WriteResult { written, cancelled, notAuthenticated, failed };
    WriteResult writeConfig(const QByteArray &data, const QString &expectedToken, const std::stop_token &stop,
                            QString *failure);

    APIClientProtocol &m_api;
    ConfigNormalizer m_normalizer;
    ConfigValidator m_validator;
    ConfigWriter m_writer;
    IdentityProvider m_identityProvider;
    TokenProvider m_tokenProvider;
    LastProfileSaver m_lastProfileSaver;
    PreferredServerProvider m_preferredServerProvider;
    ProtocolModeProvider m_protocolModeProvider;
    std::mutex m_writerLock;
};
