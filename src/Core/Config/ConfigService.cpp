/*
 * Runs the configuration pipeline from download to disk. fetchAndPersist reads the token, device
 * identity and preferences, then awaits the API download. It hands migration and validation to a
 * worker through migrateAndValidate, and the file write to another worker through writeConfig.
 * Each failure becomes a ConfigServiceError, except that a stop request after validation ends in
 * CancellationError. writeConfig holds m_writerLock, the mutex writerLock() exposes, so a write
 * never overlaps a sign-out deletion.
 */
#include "Core/Config/ConfigService.h"

#include "Core/API/APIError.h"
#include "Core/Concurrency/ErrorBase.h"
#include "Core/Concurrency/Sleep.h"
#include "Core/Config/ConfigServiceError.h"
#include "Core/Config/ConfigWriteError.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// What the worker hands back from migration and validation; exceptions stay on the worker.
struct Validated
{
    // Set only when failure is empty: both steps must have passed before the migrated bytes are
    // handed back.
    QByteArray data;
    SingBoxConfigSummary summary;
    std::optional<ConfigValidationError> failure;
};

// Runs on a QtConcurrent worker and catches every exception into failure, so the awaiting
// coroutine only inspects the struct. Any migration failure is reported as notValidJSON with the
// exception's text.
Validated migrateAndValidate(const ConfigNormalizer &normalizer, const ConfigValidator &validator,
                             const QByteArray &raw)
{
    Validated result;
    ConfigNormalizer::Migrated migrated;
    try {
        migrated = normalizer.migrate(raw);
    } catch (...) {
        result.failure = ConfigValidationError::notValidJSON(describeException(std::current_exception()));
        return result;
    }
    try {
        // The tree the migrated bytes were made from: the same verdict as parsing them again, at half the
        // cost.
        result.summary = validator.validate(migrated.document);
    } catch (const ConfigValidationError &error) {
        // The validator's own verdict, such as noTUNInbound, is passed on unchanged.
        result.failure = error;
        return result;
    } catch (...) {
        result.failure = ConfigValidationError::notValidJSON(describeException(std::current_exception()));
        return result;
    }
    // Moved in last, so a result without failure always carries the migrated bytes, which are the
    // input bytes themselves when nothing needed rewriting.
    result.data = std::move(migrated.data);
    return result;
}

} // namespace

ConfigService::ConfigService(APIClientProtocol &api, ConfigNormalizer normalizer, ConfigValidator validator,
                             ConfigWriter writer, IdentityProvider identityProvider,
                             TokenProvider tokenProvider, LastProfileSaver lastProfileSaver,
                             PreferredServerProvider preferredServerProvider,
                             ProtocolModeProvider protocolModeProvider)
    : m_api(api), m_normalizer(normalizer), m_validator(validator), m_writer(std::move(writer)),
      m_identityProvider(std::move(identityProvider)), m_tokenProvider(std::move(tokenProvider)),
      m_lastProfileSaver(std::move(lastProfileSaver)),
      m_preferredServerProvider(std::move(preferredServerProvider)),
      m_protocolModeProvider(std::move(protocolModeProvider))
{}

QCoro::Task<ConfigService::Outcome> ConfigService::fetchAndPersist(std::stop_token stop)
{
    // Signed out means notAuthenticated before any identity lookup or network call.
    const std::optional<QString> token = m_tokenProvider();
    if (!token) {
        throw ConfigServiceError::notAuthenticated();
    }

    DeviceInfo device;
    try {
        // Whatever the identity provider throws, of any type, is flattened to its text as
        // downloadFailed.
        device = m_identityProvider();
    } catch (...) {
        throw ConfigServiceError::downloadFailed(describeException(std::current_exception()));
    }
    const std::optional<QString> preferredServer = m_preferredServerProvider();
    const std::optional<QString> protocolMode = m_protocolModeProvider();

    std::optional<VPNConfigResponse> response;
    std::exception_ptr fetchError;
    try {
        // The call is made in its own statement: g++ 12 mishandles temporaries inside a co_await expression.
        auto fetch = m_api.fetchSingBoxConfig(*token, device.id, preferredServer, protocolMode, stop);
        response = co_await fetch;
    } catch (...) {
        fetchError = std::current_exception();
    }
    // The stored error is sorted here: an APIError keeps its structure as apiFailed, and anything
    // else is reduced to its text as downloadFailed.
    if (fetchError) {
        try {
            std::rethrow_exception(fetchError);
        } catch (const APIError &error) {
            throw ConfigServiceError::apiFailed(error);
        } catch (...) {
            throw ConfigServiceError::downloadFailed(describeException(fetchError));
        }
    }

    // response holds a value here, because a failed fetch has already thrown. The worker gets
    // copies of the normalizer, validator and raw bytes rather than the service's members.
    auto validation =
        QtConcurrent::run(migrateAndValidate, m_normalizer, m_validator, response->rawConfigJSON);
    Validated validated = co_await validation;
    if (validated.failure) {
        throw ConfigServiceError::validationFailed(*validated.failure);
    }

    // A stop requested during download or validation ends the call here, before the lock or the
    // file is touched.
    checkCancellation(stop);

    // The lock is taken and released on the worker, so it is never held while this coroutine is suspended.
    const QByteArray data = validated.data;
    const QString expectedToken = *token;
    // data and the token are captured by value because the lambda runs on another thread; this is
    // captured too, so the service must outlive the call.
    const auto write = [this, data, expectedToken, stop] {
        QString failure;
        const WriteResult result = writeConfig(data, expectedToken, stop, &failure);
        return std::make_pair(result, failure);
    };
    auto writing = QtConcurrent::run(write);
    const auto [result, failure] = co_await writing;
    // Maps the worker's plain result back to exceptions on the coroutine's side; failed carries
    // the text that writeConfig filled in.
    switch (result) {
    case WriteResult::written:
        break;
    case WriteResult::cancelled:
        throw CancellationError();
    case WriteResult::notAuthenticated:
        throw ConfigServiceError::notAuthenticated();
    case WriteResult::failed:
        throw ConfigServiceError::writeFailed(failure);
    }

    // Recorded only after the file was written, so any throw above leaves the last saved profile
    // unchanged.
    m_lastProfileSaver(response->profileID);
    co_return Outcome{m_writer.currentURL(), validated.summary, response->profileID, response->configVersion};
}

// Runs on a worker and reports through the enum and *failure instead of throwing, so no exception
// has to cross threads.
ConfigService::WriteResult ConfigService::writeConfig(const QByteArray &data, const QString &expectedToken,
                                                      const std::stop_token &stop, QString *failure)
{
    // Held across the stop check, the token check and the write. Between them, no sign-out
    // deletion can run, and no other write either.
    const std::lock_guard lock(m_writerLock);
    // Checked again after the lock is acquired, because waiting for the lock may have taken a
    // while.
    if (stop.stop_requested()) {
        return WriteResult::cancelled;
    }
    try {
        // The user may have signed out, or another user in, while the fetch ran: drop the configuration.
        const std::optional<QString> current = m_tokenProvider();
        // For example, if the user signed out or another user signed in during the fetch, the
        // token changes and this configuration is dropped, not written.
        if (!current || *current != expectedToken) {
            return WriteResult::notAuthenticated;
        }
        m_writer.write(data);
    } catch (const ConfigWriteError &error) {
        *failure = error.description();
        return WriteResult::failed;
    } catch (...) {
        *failure = describeException(std::current_exception());
        return WriteResult::failed;
    }
    return WriteResult::written;
}
