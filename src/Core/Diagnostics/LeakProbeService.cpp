/*
 * Probes for an address leak. refresh cancels any running probe, raises a generation counter and
 * starts runProbe as a job. runProbe publishes checking, fetches the public address and compares
 * it with the pre-connect one; for a differing plain address it also looks up the country before
 * publishing protected_. After every await it checks the QPointer, the generation and the stop
 * token, so a destroyed service or a replaced or cancelled probe publishes nothing more. Both
 * lookups go through get, which bounds time and size on the injected clock and sorts failures into
 * LeakProbeError kinds.
 */
#include "Core/Diagnostics/LeakProbeService.h"

#include "Core/Concurrency/NetworkAwait.h"
#include "Core/Concurrency/Sleep.h"
#include "Core/Diagnostics/LeakProbeError.h"
#include "Core/Utilities/Json.h"
#include "Core/Utilities/Utf8.h"
#include "Platform/InfoDictionary.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>

#include <arpa/inet.h>

namespace {

const QString defaultPublicIPURL = QStringLiteral("https://api.ipify.org");
const QString defaultGeolocationURL = QStringLiteral("https://ipapi.co/");

QUrl serviceURL(const QString &key, const QString &fallback)
{
    if (const auto text = InfoDictionary::string(key); text && !text->isEmpty()) {
        const QUrl url(*text, QUrl::StrictMode);
        if (url.isValid() &&
            (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")) &&
            !url.host().isEmpty()) {
            return url;
        }
    }
    return QUrl(fallback);
}

// Converts to milliseconds since the epoch in UTC; any finer precision of the wall time is
// dropped.
QDateTime toDateTime(Clock::WallTime time)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

// Forces a network fetch and keeps the answer out of the cache, so an address stored before the
// tunnel came up cannot be returned.
QNetworkRequest uncachedRequest(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    return request;
}

// Only a plain address may go into the geolocation URL: the lookup answer is not ours, and anything
// else would change the path or the host the request goes to. The text goes in as it came, so it must
// be an address exactly, without the surrounding blanks, short forms or zone that lenient parsers take.
bool isPlainAddress(const QString &text)
{
    const QByteArray bytes = text.toLatin1();
    if (bytes.contains('\0')) {
        return false;
    }
    // in6_addr is large enough to hold the result of either address family.
    unsigned char address[sizeof(in6_addr)];
    return ::inet_pton(AF_INET, bytes.constData(), address) == 1 ||
           ::inet_pton(AF_INET6, bytes.constData(), address) == 1;
}

} // namespace

LeakProbeService::Endpoints LeakProbeService::Endpoints::fromInfoDictionary()
{
    Endpoints endpoints{serviceURL(QStringLiteral("QVPublicIPURL"), defaultPublicIPURL),
                        serviceURL(QStringLiteral("QVGeolocationURL"), defaultGeolocationURL)};
    if (!endpoints.geolocation.path().endsWith(QLatin1Char('/'))) {
        endpoints.geolocation.setPath(endpoints.geolocation.path() + QLatin1Char('/'));
    }
    return endpoints;
}

LeakProbeService::LeakProbeService(QNetworkAccessManager *network, Clock &clock, Endpoints endpoints,
                                   QObject *parent)
    : QObject(parent), m_network(network), m_clock(clock), m_endpoints(std::move(endpoints))
{}

LeakProbeService::~LeakProbeService()
{
    // The generation is raised first, so a probe still suspended finds itself stale when it
    // resumes, even before cancellation reaches it.
    ++m_generation;
    m_refreshTask.cancel();
}

QCoro::Task<void> LeakProbeService::refresh()
{
    // The old probe's token is stopped and its generation no longer matches, so it publishes
    // nothing more.
    m_refreshTask.cancel();
    const std::uint64_t generation = ++m_generation;
    // runProbe is static and holds only a QPointer, so a probe that resumes after the service is
    // gone finds self null rather than a dangling this.
    const QPointer<LeakProbeService> self(this);
    auto job = Job<void>::start(
        [self, generation](std::stop_token token) { return runProbe(self, generation, std::move(token)); });
    m_refreshTask = job;
    // Failures are swallowed here so that refresh itself never fails.
    try {
        co_await job;
    } catch (...) {
        // A probe publishes its own failures; a replaced one ends in silence.
    }
}

QCoro::Task<void> LeakProbeService::runProbe(QPointer<LeakProbeService> self, std::uint64_t generation,
                                             std::stop_token token)
{
    // Checked after every await, because the service may be gone, a newer refresh may have
    // replaced this probe, or it may have been cancelled.
    const auto current = [&] { return self && self->m_generation == generation && !token.stop_requested(); };
    if (!current()) {
        co_return;
    }
    self->setStatus(Status::checking());

    QString ip;
    std::exception_ptr failure;
    try {
        auto fetching = self->fetchPublicIp(true, token);
        ip = co_await fetching;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!current()) {
        co_return;
    }
    // lastChecked is set whether or not the lookup succeeded, but only by a probe that is still
    // current.
    self->setLastChecked(toDateTime(self->m_clock.wallNow()));
    if (failure) {
        self->setStatus(Status::probeFailed(describeException(failure)));
        co_return;
    }
    // With no pre-connect address recorded, the comparison is skipped and the verdict is
    // protected_.
    if (self->m_preConnectIp && *self->m_preConnectIp == ip) {
        self->setStatus(Status::leakDetected(ip));
        co_return;
    }

    std::optional<QString> country;
    // The address comes from an outside answer, so the country lookup runs only for a plain
    // address; for anything else the country is simply left out.
    if (isPlainAddress(ip)) {
        try {
            auto looking = self->fetchCountry(ip, token);
            country = co_await looking;
        } catch (...) {
            // The country is only decoration; the verdict stands without it.
        }
        if (!current()) {
            co_return;
        }
    }
    self->setStatus(Status::protected_(ip, country));
}

QCoro::Task<QString> LeakProbeService::fetchPublicIp(bool cacheBust, std::stop_token token)
{
    QUrl url = m_endpoints.publicIP;
    // The default Endpoints are empty, so without configured endpoints this fails at once and
    // nothing is asked.
    if (url.isEmpty()) {
        throw LeakProbeError::transport(QStringLiteral("No public-IP service is set."));
    }
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("format"), QStringLiteral("json"));
    // A "_t=<seconds>" item makes each query distinct, so no intermediate cache can serve an
    // earlier answer.
    if (cacheBust) {
        const auto seconds =
            std::chrono::duration_cast<std::chrono::seconds>(m_clock.wallNow().time_since_epoch()).count();
        query.addQueryItem(QStringLiteral("_t"), QString::number(seconds));
    }
    url.setQuery(query);
    QNetworkRequest request = uncachedRequest(url);
    request.setRawHeader(QByteArrayLiteral("User-Agent"), QByteArrayLiteral("quorvane-client"));

    auto getting = get(m_network, m_clock, std::move(request), publicIpTimeout, std::move(token));
    const QByteArray body = co_await getting;

    const std::optional<QJsonObject> object = Json::parseObject(body);
    if (!object) {
        throw LeakProbeError::corrupted();
    }
    const QJsonValue member = object->value(QStringLiteral("ip"));
    // {"ip":null} or an object without "ip" counts as missing; {"ip":5} counts as corrupted.
    if (member.isUndefined() || member.isNull()) {
        throw LeakProbeError::missing();
    }
    if (!member.isString()) {
        throw LeakProbeError::corrupted();
    }
    co_return member.toString();
}

QCoro::Task<std::optional<QString>> LeakProbeService::fetchCountry(QString ip, std::stop_token token)
{
    if (m_endpoints.geolocation.isEmpty()) {
        co_return std::nullopt;
    }
    const QUrl url(m_endpoints.geolocation.toString() + ip + QStringLiteral("/country_name/"));
    auto getting = get(m_network, m_clock, uncachedRequest(url), countryTimeout, std::move(token));
    const QByteArray body = co_await getting;

    // Strictly: a stateful decoder would take a truncated last character as merely unfinished.
    const std::optional<QString> text = strictUtf8(body);
    // Invalid UTF-8 or a blank answer yields no country rather than an error.
    if (!text) {
        co_return std::nullopt;
    }
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty()) {
        co_return std::nullopt;
    }
    co_return trimmed;
}

QCoro::Task<QByteArray> LeakProbeService::get(QNetworkAccessManager *network, Clock &clock,
                                              QNetworkRequest request, Clock::Duration timeout,
                                              std::stop_token token)
{
    checkCancellation(token);
    if (!network) {
        throw LeakProbeError::transport(QStringLiteral("No network access."));
    }
    QNetworkReply *reply = network->get(request);
    const OwnedReply guard(reply);
    // Our own time-out, so that it runs on the injected clock and is told apart from other aborts.
    auto reading = readReplyWithin(reply, clock, {timeout, false, maxAnswerBytes}, token);
    BoundedReply answer = co_await reading;
    // When the guard no longer holds the reply after the wait, the result is reported as a
    // cancelled transport failure.
    if (!guard) {
        throw LeakProbeError::transport(QStringLiteral("Operation canceled"));
    }
    if (answer.end == BoundedReply::End::timedOut) {
        throw LeakProbeError::timedOut();
    }
    if (answer.end == BoundedReply::End::tooLarge) {
        // An oversized answer counts as unreadable data, not as a transport fault.
        throw LeakProbeError::corrupted();
    }
    // Any HTTP answer counts, whatever its status; Qt reports error statuses as reply errors too, so the
    // status attribute tells them apart. Errors below 100 are the connection's own.
    const QNetworkReply::NetworkError error = reply->error();
    const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    // A 404 sets ContentNotFoundError, which lies above ProxyConnectionRefusedError, and also
    // carries a status, so its body is returned; connection refused lies below it and throws with
    // Qt's error text.
    if (error != QNetworkReply::NoError &&
        (error < QNetworkReply::ProxyConnectionRefusedError || !answered)) {
        throw LeakProbeError::transport(reply->errorString());
    }
    co_return std::move(answer.body);
}

// Emits on every call, even when the status is unchanged.
void LeakProbeService::setStatus(Status status)
{
    m_status = std::move(status);
    emit statusChanged();
}

void LeakProbeService::setLastChecked(QDateTime when)
{
    m_lastChecked = std::move(when);
    emit lastCheckedChanged();
}
