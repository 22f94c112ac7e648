/*
 * Builds the sing-box configuration that a connect run hands to the VPN profile.
 * prepareConfiguration reuses the pipeline's cached file while it is younger than
 * cachedConfigMaxAge. Otherwise it fetches and persists a new one, retrying once after a sign-in
 * refresh when the API answers unauthorized. It then reads and normalizes the file on QtConcurrent
 * workers. A repaired version is written back under the writer lock, but only if the file still
 * holds the bytes that were read. Last, it pins outbounds to a preferred host in memory only.
 * Workers return failures as values, which the coroutine rethrows after its await.
 */
#include "Core/Tunnel/ConnectionController.h"

#include "App/AppEnvironment.h"
#include "Core/API/APIError.h"
#include "Core/Auth/AuthService.h"
#include "Core/Concurrency/Sleep.h"
#include "Core/Config/ConfigNormalizer.h"
#include "Core/Config/ConfigServiceError.h"
#include "Core/Config/ConfigWriter.h"
#include "Core/Security/SecureFile.h"
#include "Core/Tunnel/VPNManagerService.h"
#include "Core/Utilities/Json.h"
#include "Platform/SettingsStore.h"

#include <QCoro/QCoroFuture>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Settings key behind ProfileConfiguration::detailedLogs; a missing key reads as false.
const QString showDetailedLogsKey = QStringLiteral("showDetailedLogs");

// Results that cross back from a worker carry their failure along; exceptions stay on the worker.
struct ReadResult
{
    QByteArray data;
    // Set only when SecureFile::read threw FileOperationError; data is then left empty and
    // readConfigBlob throws this instead of returning it.
    std::optional<ConfigFileError> error;
};

struct NormalizeResult
{
    QByteArray data;
    // Whatever the normalizer threw, captured on the worker and rethrown unchanged by
    // normalizeConfigBlob after its await.
    std::exception_ptr error;
};

} // namespace

// Moves the state through downloadingConfig then validatingConfig and returns the bytes plus
// profile settings for updateConfiguration. ensureAlive captures the QPointer by reference and is
// checked after every await, because the controller may be destroyed while this coroutine is
// suspended; it turns that case into CancellationError.
QCoro::Task<ConnectionController::ProfileConfiguration>
ConnectionController::prepareConfiguration(std::stop_token stop)
{
    QPointer<ConnectionController> self(this);
    const auto ensureAlive = [&self] {
        if (!self) {
            throw CancellationError();
        }
    };

    setState(ConnectionState::downloadingConfig());
    std::optional<QString> url = freshCachedConfigURL(cachedConfigMaxAge);
    if (url) {
        log(LogLine::Source::app, LogLine::Level::info, QStringLiteral("using cached config (no fetch)"));
    } else {
        auto fetch = fetchAndPersistConfigWithAuthRefresh(stop);
        const ConfigService::Outcome outcome = co_await fetch;
        ensureAlive();
        log(LogLine::Source::app, LogLine::Level::info,
            QStringLiteral("config persisted (profile=") + outcome.profileID + QStringLiteral(", v=") +
                QString::number(outcome.configVersion) + QLatin1Char(')'));
        url = outcome.configURL;
    }
    // Recorded before the cancellation check, so a run stopped here still leaves the URL it chose.
    m_lastConfigURL = url;
    checkCancellation(stop);

    setState(ConnectionState::validatingConfig());
    auto read = readConfigBlob(*url);
    const QByteArray raw = co_await read;
    ensureAlive();
    auto normalize = normalizeConfigBlob(raw);
    const Normalized normalized = co_await normalize;
    ensureAlive();
    // Starts as the bytes on disk and is replaced by the normalized bytes only when normalization
    // changed something.
    QByteArray data = raw;
    if (normalized.changed) {
        log(LogLine::Source::app, LogLine::Level::info,
            QStringLiteral("repaired cached config for current sing-box runtime"));
        // raw is passed as the content expected on disk: if the pipeline rewrote the file in the
        // meantime, the worker skips the write. Only a write failure throws.
        auto persist = persistRepairedConfig(normalized.data, *url, raw, m_env.configService().writerLock());
        co_await persist;
        ensureAlive();
        // Runs whenever persist did not throw, including when the write was skipped because the
        // file had changed.
        m_env.configService().writer().events().announce();
        data = normalized.data;
    }

    // An unset provider, or one returning nothing, skips pinning and leaves server choice
    // automatic.
    if (const std::optional<QString> host =
            preferredServerHostProvider ? preferredServerHostProvider() : std::nullopt) {
        // The pin goes only to the VPN profile; the cached file keeps automatic server choice.
        Pinned pinned = rewriteConfigForPinnedHost(data, *host);
        data = std::move(pinned.data);
        if (pinned.pinnedTag) {
            log(LogLine::Source::app, LogLine::Level::info,
                QStringLiteral("pinned outbound to ") + *pinned.pinnedTag + QStringLiteral(" (host=") +
                    *host + QLatin1Char(')'));
        } else {
            log(LogLine::Source::app, LogLine::Level::warn,
                QStringLiteral("preferred server host ") + *host +
                    QStringLiteral(" not in config; falling back to auto"));
        }
    }

    ProfileConfiguration profile;
    profile.data = std::move(data);
    profile.preferredServerID = m_env.preferredServerID();
    profile.detailedLogs = m_settings.boolValue(showDetailedLogsKey, false);
    profile.clashAPISecret = m_env.requireClashAPISecret();
    co_return profile;
}

// Returns the writer's current path when the file exists, has a valid modification time, and its
// age is strictly below maxAge. Example: with maxAge of 10 minutes, a file written 4 minutes ago
// is reused, but one written exactly 10 minutes ago is not.
std::optional<QString> ConnectionController::freshCachedConfigURL(Clock::Duration maxAge) const
{
    // The file the configuration pipeline writes.
    const QString &path = m_env.configService().writer().currentURL();
    const QFileInfo info(path);
    if (!info.exists()) {
        return std::nullopt;
    }
    const QDateTime modified = info.lastModified();
    if (!modified.isValid()) {
        return std::nullopt;
    }
    const Clock::WallTime modifiedAt{std::chrono::milliseconds(modified.toMSecsSinceEpoch())};
    // A modification time in the future gives a negative age and counts as fresh.
    if (m_clock.wallNow() - modifiedAt < maxAge) {
        return path;
    }
    return std::nullopt;
}

// Fetches and persists at most twice. The first failure is captured in the handler and inspected
// afterwards, because co_await is not allowed inside a catch block and the refresh must be
// awaited.
QCoro::Task<ConfigService::Outcome>
ConnectionController::fetchAndPersistConfigWithAuthRefresh(std::stop_token stop)
{
    QPointer<ConnectionController> self(this);
    ConfigService &configService = m_env.configService();
    std::exception_ptr first;
    try {
        auto fetch = configService.fetchAndPersist(stop);
        co_return co_await fetch;
    } catch (...) {
        first = std::current_exception();
    }
    bool unauthorized = false;
    try {
        std::rethrow_exception(first);
    } catch (const ConfigServiceError &error) {
        // apiError() is dereferenced only after kind() is apiFailed, through the short-circuit &&.
        unauthorized = error.kind() == ConfigServiceError::Kind::apiFailed &&
                       error.apiError()->kind() == APIError::Kind::unauthorized;
    } catch (...) {
    }
    // Errors that are not unauthorized, and any error after the controller is gone, propagate
    // unchanged with no refresh.
    if (!unauthorized || !self) {
        std::rethrow_exception(first);
    }
    // A run asked to stop does not renew the sign-in.
    checkCancellation(stop);
    auto refresh = m_env.auth().refreshIfPossible();
    co_await refresh;
    if (!self) {
        throw CancellationError();
    }
    // A failure of this second attempt propagates as is; there is no further refresh.
    auto second = configService.fetchAndPersist(stop);
    co_return co_await second;
}

// The URL is captured by value so the worker holds its own copy while the caller is suspended.
QCoro::Task<QByteArray> ConnectionController::readConfigBlob(QString url)
{
    const auto work = [url] {
        ReadResult out;
        try {
            out.data = SecureFile::read(url);
        } catch (const FileOperationError &error) {
            out.error = ConfigFileError(QFileDevice::ReadError,
                                        QStringLiteral("couldn't read %1: %2").arg(url, error.reason()));
        }
        return out;
    };
    QFuture<ReadResult> future = QtConcurrent::run(work);
    const ReadResult result = co_await future;
    if (result.error) {
        throw *result.error;
    }
    co_return result.data;
}

// changed is a byte comparison with the input. Example: if the normalizer returns identical bytes,
// changed is false and no repair is written.
QCoro::Task<ConnectionController::Normalized> ConnectionController::normalizeConfigBlob(QByteArray data)
{
    const auto work = [data] {
        NormalizeResult out;
        try {
            out.data = ConfigNormalizer().normalize(data);
        } catch (...) {
            out.error = std::current_exception();
        }
        return out;
    };
    QFuture<NormalizeResult> future = QtConcurrent::run(work);
    const NormalizeResult result = co_await future;
    if (result.error) {
        std::rethrow_exception(result.error);
    }
    co_return Normalized{result.data, result.data != data};
}

QCoro::Task<void> ConnectionController::persistRepairedConfig(QByteArray data, QString url,
                                                              QByteArray replaced, std::mutex &writerLock)
{
    // The lock is taken and released on the worker, never held across a suspension of the main thread.
    const auto work = [data, url, replaced, &writerLock] {
        // Serializes this check-and-write with the pipeline's own writes, which use the same lock.
        const std::lock_guard lock(writerLock);
        try {
            // The pipeline wrote a newer configuration meanwhile: it is already migrated, keep it.
            if (SecureFile::read(url) != replaced) {
                return std::optional<ConfigFileError>();
            }
        } catch (const FileOperationError &) {
            // An unreadable file also skips the repair silently; the in-memory normalized data is
            // still used.
            return std::optional<ConfigFileError>();
        }
        try {
            // Uses the pipeline's temporary prefix, so a partly written file is never seen under
            // the real path.
            SecureFile::writeAtomically(url, data, ConfigWriter::currentTemporaryPrefix);
        } catch (const FileOperationError &error) {
            return std::optional<ConfigFileError>(ConfigFileError(
                QFileDevice::WriteError, QStringLiteral("couldn't write %1: %2").arg(url, error.reason())));
        }
        return std::optional<ConfigFileError>();
    };
    QFuture<std::optional<ConfigFileError>> future = QtConcurrent::run(work);
    const std::optional<ConfigFileError> error = co_await future;
    if (error) {
        throw *error;
    }
}

// Returns the input unchanged, with no tag, when the bytes are not a non-empty JSON object or
// outbounds is not an array of objects. The same holds when no outbound's server equals host, or
// the first match lacks a string tag. Otherwise every urltest outbound's list becomes only that
// tag, and route.final is set to it. Example: outbounds
// [{tag:"a",server:"h"},{type:"urltest",outbounds:["a","b"]}] with host "h" gives the urltest
// ["a"] and final "a".
ConnectionController::Pinned ConnectionController::rewriteConfigForPinnedHost(const QByteArray &data,
                                                                              const QString &host)
{
    const Pinned unchanged{data, std::nullopt};
    std::optional<QJsonObject> root = Json::parseObject(data);
    if (!root || root->isEmpty()) {
        return unchanged;
    }
    const std::optional<QJsonArray> outbounds =
        Json::arrayOfObjects(root->value(QStringLiteral("outbounds")));
    if (!outbounds) {
        return unchanged;
    }
    std::optional<QString> tag;
    for (const QJsonValue &value : *outbounds) {
        const QJsonObject outbound = value.toObject();
        const QJsonValue server = outbound.value(QStringLiteral("server"));
        if (!server.isString() || server.toString() != host) {
            continue;
        }
        // Only the first match counts, with or without a usable tag.
        const QJsonValue tagValue = outbound.value(QStringLiteral("tag"));
        if (!tagValue.isString()) {
            return unchanged;
        }
        tag = tagValue.toString();
        break;
    }
    if (!tag) {
        return unchanged;
    }

    QJsonArray edited;
    for (const QJsonValue &value : *outbounds) {
        QJsonObject outbound = value.toObject();
        const QJsonValue type = outbound.value(QStringLiteral("type"));
        if (type.isString() && type.toString() == QStringLiteral("urltest")) {
            outbound.insert(QStringLiteral("outbounds"), QJsonArray{*tag});
        }
        edited.append(outbound);
    }
    root->insert(QStringLiteral("outbounds"), edited);
    const QJsonValue routeValue = root->value(QStringLiteral("route"));
    // Other keys of an existing route object are kept; a missing or non-object route is replaced
    // by a new object.
    QJsonObject route = routeValue.isObject() ? routeValue.toObject() : QJsonObject();
    route.insert(QStringLiteral("final"), *tag);
    root->insert(QStringLiteral("route"), route);
    // The result is re-serialized compact with sorted keys, so bytes can differ beyond the edited
    // fields.
    return Pinned{Json::compactSorted(*root), tag};
}
