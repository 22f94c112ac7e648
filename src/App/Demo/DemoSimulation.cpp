/*
 * Fakes the network the demo shows. At construction it builds latency profiles from the sample
 * servers' regions and a host-to-outbound-tag map from the sample configuration. The loopback
 * server routes every request through answer(). follow() attaches the state, and
 * followConnection() records the connection start, the outbound tag and the exit region on each
 * change to connected. The public-IP and geolocation answers read those records, and the engine
 * endpoints first require the bearer secret.
 */
#include "App/Demo/DemoSimulation.h"

#include "App/Demo/DemoTraffic.h"
#include "Core/API/MockAPIClient.h"
#include "Core/Utilities/Json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstring>

namespace {

using Answer = LoopbackHttpServer::Answer;

Answer json(const QJsonObject &object)
{
    return Answer{200, QJsonDocument(object).toJson(QJsonDocument::Compact)};
}

// The simulated servers' latency follows their region.
std::map<QString, DemoLatency::Profile> serverProfiles()
{
    std::map<QString, DemoLatency::Profile> profiles;
    for (const ServerSummary &server : MockAPIClient::sampleServers().servers) {
        // A server whose region is unknown gets no profile, so DemoLatency derives its latency
        // from the host name.
        if (const std::optional<DemoRegion> region = DemoRegions::find(server.region)) {
            profiles[server.host] = DemoLatency::Profile{region->latencyMs, region->flaky};
        }
    }
    return profiles;
}

std::map<QString, QString> outboundTags()
{
    std::map<QString, QString> tags;
    const std::optional<QJsonObject> config = Json::parseObject(MockAPIClient::sampleConfig());
    const std::optional<QJsonArray> outbounds =
        config ? Json::arrayOfObjects(config->value(QStringLiteral("outbounds"))) : std::nullopt;
    // A missing or malformed configuration yields an empty map.
    for (const QJsonValue &value : outbounds.value_or(QJsonArray())) {
        const QJsonObject outbound = value.toObject();
        const QString host = outbound.value(QStringLiteral("server")).toString();
        if (!host.isEmpty()) {
            // try_emplace keeps the first tag when a host appears in several outbounds.
            tags.try_emplace(host, outbound.value(QStringLiteral("tag")).toString());
        }
    }
    return tags;
}

} // namespace

DemoSimulation::DemoSimulation(Clock &clock, QObject *parent)
    : QObject(parent), m_clock(clock), m_latency(serverProfiles()), m_outboundTags(outboundTags()),
      m_server([this](const LoopbackHttpServer::Request &request) { return answer(request); })
{}

DemoSimulation::~DemoSimulation() = default;

bool DemoSimulation::start()
{
    return m_server.listen();
}

void DemoSimulation::provide(AppState::Services &services) const
{
    // The port is only known once start() has succeeded; before that QTcpServer reports 0.
    const QString base = m_server.baseURL();
    services.prober = m_latency.prober();
    services.engineAPIBase = base;
    services.leakProbeEndpoints = LeakProbeService::Endpoints{QUrl(base + QLatin1String(publicIPPath)),
                                                              QUrl(base + QLatin1String(geolocationPath))};
}

void DemoSimulation::follow(AppState &state)
{
    m_state = &state;
    QObject::connect(&state, &AppState::connectionStateChanged, this, [this] { followConnection(); });
    // Called once at once so a connection that already exists is picked up without waiting for a
    // signal.
    followConnection();
}

void DemoSimulation::followConnection()
{
    const bool connected = m_state && m_state->connectionState().kind() == ConnectionState::Kind::connected;
    // Only real transitions act, so a repeated signal with the same kind does not restart the
    // traffic counters.
    if (connected == m_connected) {
        return;
    }
    m_connected = connected;
    if (!connected) {
        // On disconnect the old tag and exit stay stored, but m_connected being false keeps them
        // out of every answer.
        return;
    }
    // A new connection: the engine starts counting afresh, on the server the user chose.
    m_connectedAt = m_clock.monotonicNow();
    const std::optional<ServerSummary> server = chosenServer();
    // With no server to choose, the tag stays empty and the exit absent, so answers fall back to
    // "direct" and the home address.
    const auto tag = server ? m_outboundTags.find(server->host) : m_outboundTags.end();
    m_outboundTag = tag != m_outboundTags.end() ? tag->second : QString();
    m_exit = server ? DemoRegions::find(server->region) : std::nullopt;
}

std::optional<ServerSummary> DemoSimulation::chosenServer() const
{
    // Preference is the selected server, then the recommended one, then the first listed. m_state
    // is non-null here because followConnection() only reaches this point when connected.
    if (std::optional<ServerSummary> selected = m_state->selectedServer()) {
        return selected;
    }
    if (std::optional<ServerSummary> recommended = m_state->recommendedServer()) {
        return recommended;
    }
    const QList<ServerSummary> &servers = m_state->servers();
    return servers.isEmpty() ? std::nullopt : std::optional(servers.first());
}

LoopbackHttpServer::Answer DemoSimulation::answer(const LoopbackHttpServer::Request &request) const
{
    if (request.path == QLatin1String(publicIPPath)) {
        const QString address = m_connected && m_exit ? m_exit->exitAddress : DemoRegions::homeAddress;
        return json(QJsonObject{{QStringLiteral("ip"), address}});
    }
    if (request.path.startsWith(QLatin1String(geolocationPath))) {
        // The address is the text after the geolocation prefix up to the next slash, so
        // "/geo/<address>/more" looks up just <address>.
        const QString address = request.path.mid(qsizetype(std::strlen(geolocationPath))).section('/', 0, 0);
        const std::optional<QString> country = DemoRegions::countryOf(address);
        return country ? Answer{200, country->toUtf8() + '\n', QByteArrayLiteral("text/plain")}
                       : Answer{404, {}, QByteArrayLiteral("text/plain")};
    }
    // The engine answers only with its secret, as the real one does.
    std::optional<QString> secret;
    if (m_state) {
        // A missing secret leaves secret empty, so every engine request is then refused with 401.
        try {
            secret = m_state->env().requireClashAPISecret();
        } catch (...) {
        }
    }
    // The header must match "Bearer " plus the secret byte for byte.
    if (!secret || request.authorization != "Bearer " + secret->toUtf8()) {
        return Answer{401, {}, QByteArrayLiteral("text/plain")};
    }
    return engineAnswer(request.path);
}

LoopbackHttpServer::Answer DemoSimulation::engineAnswer(const QString &path) const
{
    if (path == QLatin1String(trafficPath)) {
        // Time is measured on the monotonic clock from the connection start; while disconnected
        // the totals stay at zero.
        const double seconds =
            m_connected ? std::chrono::duration<double>(m_clock.monotonicNow() - m_connectedAt).count() : 0.0;
        const DemoTraffic::Totals totals = DemoTraffic::after(seconds);
        return json(QJsonObject{{QStringLiteral("uploadTotal"), totals.upload},
                                {QStringLiteral("downloadTotal"), totals.download},
                                {QStringLiteral("connections"), QJsonArray()}});
    }
    if (path == QLatin1String(outboundPath)) {
        QJsonArray all;
        // Tags come out in host order, since the map is sorted by host.
        for (const auto &[host, tag] : m_outboundTags) {
            all.append(tag);
        }
        return json(QJsonObject{{QStringLiteral("type"), QStringLiteral("URLTest")},
                                {QStringLiteral("name"), QStringLiteral("auto")},
                                {QStringLiteral("now"), m_connected && !m_outboundTag.isEmpty()
                                                            ? QJsonValue(m_outboundTag)
                                                            : QJsonValue(QStringLiteral("direct"))},
                                {QStringLiteral("all"), all}});
    }
    return Answer{404, {}, QByteArrayLiteral("text/plain")};
}
