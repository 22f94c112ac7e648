/*
 * Finds which entries of the server list are the user's preferred server, the service's
 * recommended server and the server behind the outbound the tunnel currently uses. The last goes
 * through the configuration file: the current outbound tag maps to a host read from that file, and
 * the host is matched in the list. The tag-to-host map is read on first use and kept until
 * invalidateConfigOutbounds drops it, which also signals that the active server may differ.
 */
#include "App/AppState.h"

#include "Core/Security/SecureFile.h"
#include "Core/Utilities/Json.h"

namespace {

std::optional<ServerSummary> firstServer(const QList<ServerSummary> &servers,
                                         const std::function<bool(const ServerSummary &)> &matches)
{
    // The first match in list order wins, so duplicate ids or hosts resolve to the earlier entry.
    for (const ServerSummary &server : servers) {
        if (matches(server)) {
            return server;
        }
    }
    return std::nullopt;
}

// Tag to "server" of each outbound of the configuration at path, the first outbound of a tag winning;
// empty when the file is unreadable or not a configuration with an array of outbound objects.
std::map<QString, std::optional<QString>> readOutboundServers(const QString &path)
{
    std::map<QString, std::optional<QString>> servers;
    QByteArray contents;
    try {
        // A file that cannot be read gives an empty map, so no active outbound server is found.
        contents = SecureFile::read(path);
    } catch (const FileOperationError &) {
        return servers;
    }
    const std::optional<QJsonObject> root = Json::parseObject(contents);
    if (!root) {
        return servers;
    }
    const std::optional<QJsonArray> outbounds =
        Json::arrayOfObjects(root->value(QStringLiteral("outbounds")));
    if (!outbounds) {
        return servers;
    }
    for (const QJsonValue &value : *outbounds) {
        const QJsonObject outbound = value.toObject();
        const QJsonValue tag = outbound.value(QStringLiteral("tag"));
        // An outbound without a string tag cannot be looked up and is skipped; one whose server is
        // missing or not a string keeps its tag with no host, e.g. {"tag":"direct"} maps "direct"
        // to nullopt.
        if (!tag.isString()) {
            continue;
        }
        const QJsonValue server = outbound.value(QStringLiteral("server"));
        // try_emplace leaves a key that is already present untouched, which is what makes the
        // first outbound of a tag win.
        servers.try_emplace(tag.toString(),
                            server.isString() ? std::optional(server.toString()) : std::nullopt);
    }
    return servers;
}

} // namespace

std::optional<ServerSummary> AppState::selectedServer() const
{
    const QString id = preferredServerID();
    // An empty preferred id, the default when the setting is absent, means no selection.
    if (id.isEmpty()) {
        return std::nullopt;
    }
    return firstServer(m_servers, [&id](const ServerSummary &server) { return server.id == id; });
}

std::optional<ServerSummary> AppState::recommendedServer() const
{
    if (!m_recommendedServerID) {
        return std::nullopt;
    }
    const QString &id = *m_recommendedServerID;
    return firstServer(m_servers, [&id](const ServerSummary &server) { return server.id == id; });
}

std::optional<ServerSummary> AppState::activeOutboundServer() const
{
    const std::optional<QString> &tag = m_activeOutbound->currentTag();
    if (!tag) {
        return std::nullopt;
    }
    const auto &outbounds = configOutboundServers();
    const auto found = outbounds.find(*tag);
    // A tag that is absent from the file, or that has no server host, resolves to no server.
    if (found == outbounds.end() || !found->second) {
        return std::nullopt;
    }
    const QString &host = *found->second;
    // Matched by host rather than by id, so the first listed server with that host is reported.
    return firstServer(m_servers, [&host](const ServerSummary &server) { return server.host == host; });
}

const std::map<QString, std::optional<QString>> &AppState::configOutboundServers() const
{
    // An empty map is cached as well, so an unreadable file is not read again until the cache is
    // invalidated.
    if (!m_configOutbounds) {
        m_configOutbounds = readOutboundServers(m_env->configService().writer().currentURL());
    }
    return *m_configOutbounds;
}

void AppState::invalidateConfigOutbounds()
{
    // The next read rereads the map from the writer's current URL.
    m_configOutbounds.reset();
    emit activeOutboundServerChanged();
}
