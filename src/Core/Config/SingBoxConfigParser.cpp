/*
 * Reduces a sing-box configuration to a summary. The byte overload parses JSON, insists on a
 * top-level object and hands it to the object overload. That overload scans the inbounds for a TUN
 * entry, gathers outbound tags and types, raises flags for a few outbound types, and reads the
 * route's final outbound. Missing or mistyped members are skipped rather than reported, so a
 * sparse object yields the default summary.
 */
#include "Core/Config/SingBoxConfigParser.h"

#include "Core/Config/JsonParseError.h"
#include "Core/Utilities/Json.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

SingBoxConfigSummary SingBoxConfigParser::summarize(const QByteArray &data)
{
    const QJsonDocument document = parseJsonDocument(data);
    if (!document.isObject()) {
        throw ConfigParseError::notJSONObject();
    }
    return summarize(document.object());
}

SingBoxConfigSummary SingBoxConfigParser::summarize(const QJsonObject &root)
{
    SingBoxConfigSummary summary;
    // When arrayOfObjects gives nothing for this member, value_or leaves an empty array and the
    // loop does not run.
    const QJsonArray inbounds = Json::arrayOfObjects(root.value("inbounds"_L1)).value_or(QJsonArray());
    for (const QJsonValue &inbound : inbounds) {
        const QJsonValue type = inbound.toObject().value("type"_L1);
        // One TUN inbound is enough to set the flag, so the scan stops at the first match.
        if (type.isString() && type.toString() == "tun"_L1) {
            summary.hasTUNInbound = true;
            break;
        }
    }
    const QJsonArray outbounds = Json::arrayOfObjects(root.value("outbounds"_L1)).value_or(QJsonArray());
    summary.outboundTags.reserve(outbounds.size());
    summary.outboundTypes.reserve(outbounds.size());
    for (const QJsonValue &value : outbounds) {
        const QJsonObject outbound = value.toObject();
        const QJsonValue tag = outbound.value("tag"_L1);
        // Tags and types are gathered independently, so an outbound without a tag still adds its
        // type, and the two lists need not line up index by index.
        if (tag.isString()) {
            summary.outboundTags.append(tag.toString());
        }
        const QJsonValue type = outbound.value("type"_L1);
        if (type.isString()) {
            summary.outboundTypes.append(type.toString());
        }
    }
    // The flags are derived from the gathered types, so a type that repeats just keeps its flag
    // true.
    for (const QString &type : std::as_const(summary.outboundTypes)) {
        summary.hasURLTest = summary.hasURLTest || type == "urltest"_L1;
        summary.hasHysteria2 = summary.hasHysteria2 || type == "hysteria2"_L1;
        summary.hasTrojan = summary.hasTrojan || type == "trojan"_L1;
        summary.hasVLESS = summary.hasVLESS || type == "vless"_L1;
    }
    const QJsonValue route = root.value("route"_L1);
    if (route.isObject()) {
        const QJsonValue final = route.toObject().value("final"_L1);
        if (final.isString()) {
            summary.routeFinal = final.toString();
        }
    }
    return summary;
}
