/*
 * Decides whether a configuration is usable. The byte overload rejects empty or unparsable input,
 * and the document overload rejects non-objects. validateObject then checks the summary from
 * SingBoxConfigParser in a fixed order, and the first failed check decides the error. Last, each
 * REALITY-secured vless outbound must carry an enabled uTLS block with a non-empty fingerprint.
 */
#include "Core/Config/ConfigValidator.h"

#include "Core/Config/JsonParseError.h"
#include "Core/Config/RealityOutbound.h"
#include "Core/Config/SingBoxConfigParser.h"
#include "Core/Utilities/Json.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

SingBoxConfigSummary ConfigValidator::validate(const QByteArray &data) const
{
    // Tested before parsing, so empty input reports empty rather than notValidJSON.
    if (data.isEmpty()) {
        throw ConfigValidationError::empty();
    }
    QJsonDocument document;
    try {
        document = parseJsonDocument(data);
    } catch (const JsonParseError &error) {
        throw ConfigValidationError::notValidJSON(error.description());
    }
    return validate(document);
}

SingBoxConfigSummary ConfigValidator::validate(const QJsonDocument &document) const
{
    if (!document.isObject()) {
        throw ConfigValidationError::notObject();
    }
    return validateObject(document.object());
}

SingBoxConfigSummary ConfigValidator::validateObject(const QJsonObject &root) const
{
    SingBoxConfigSummary summary = SingBoxConfigParser::summarize(root);
    // The order matters: a configuration with no outbounds and no TUN inbound reports
    // missingOutbounds.
    if (summary.outboundTypes.isEmpty()) {
        throw ConfigValidationError::missingOutbounds();
    }
    if (!summary.hasTUNInbound) {
        throw ConfigValidationError::noTUNInbound();
    }
    if (!summary.hasHysteria2 && !summary.hasTrojan && !summary.hasVLESS) {
        throw ConfigValidationError::noUsableOutbound();
    }
    // Checked only when a final is set. With final "proxy" and tags ["direct"], the result is
    // unknownRouteFinal("proxy").
    if (summary.routeFinal && !summary.outboundTags.contains(*summary.routeFinal)) {
        throw ConfigValidationError::unknownRouteFinal(*summary.routeFinal);
    }
    // Only "vless" outbounds are subject to the rule.
    if (summary.hasVLESS) {
        validateRealityVLESSRequiresUTLS(root);
    }
    return summary;
}

void ConfigValidator::validateRealityVLESSRequiresUTLS(const QJsonObject &root)
{
    // When arrayOfObjects yields nullopt, the loop sees an empty array and nothing is checked.
    const QJsonArray outbounds = Json::arrayOfObjects(root.value("outbounds"_L1)).value_or(QJsonArray());
    for (const QJsonValue &value : outbounds) {
        const QJsonObject outbound = value.toObject();
        const std::optional<QJsonObject> tls = realityTLS(outbound);
        if (!tls) {
            continue;
        }
        const QJsonValue utls = tls->value("utls"_L1);
        if (utls.isObject()) {
            const QJsonObject block = utls.toObject();
            const QJsonValue fingerprint = block.value("fingerprint"_L1);
            // Both conditions must hold: enabled must be true and the fingerprint a non-empty
            // string. A fingerprint of "" fails.
            if (Json::isTrue(block.value("enabled"_L1)) && fingerprint.isString() &&
                !fingerprint.toString().isEmpty()) {
                continue;
            }
        }
        const QJsonValue tag = outbound.value("tag"_L1);
        // The first failing outbound ends the check. An outbound without a string tag is reported
        // under a fixed placeholder name.
        throw ConfigValidationError::missingUTLSForReality(tag.isString() ? tag.toString()
                                                                          : QStringLiteral("untagged-vless"));
    }
}
