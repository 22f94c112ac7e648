#include "Core/Config/ConfigValidator.h"

#include "Core/Config/SingBoxConfigParser.h"
#include "Core/Utilities/Json.h"

#include <QJsonArray>
#include <QJsonParseError>

using namespace Qt::StringLiterals;

SingBoxConfigSummary ConfigValidator::validate(const QByteArray &data) const
{
    if (data.isEmpty()) {
        throw ConfigValidationError::empty();
    }
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        throw ConfigValidationError::notValidJSON(
            QStringLiteral("%1 at offset %2").arg(parseError.errorString()).arg(parseError.offset));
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
    if (summary.outboundTypes.isEmpty()) {
        throw ConfigValidationError::missingOutbounds();
    }
    if (!summary.hasTUNInbound) {
        throw ConfigValidationError::noTUNInbound();
    }
    if (!summary.hasHysteria2 && !summary.hasTrojan && !summary.hasVLESS) {
        throw ConfigValidationError::noUsableOutbound();
    }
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
    const QJsonArray outbounds = Json::arrayOfObjects(root.value("outbounds"_L1)).value_or(QJsonArray());
    for (const QJsonValue &value : outbounds) {
        const QJsonObject outbound = value.toObject();
        const QJsonValue type = outbound.value("type"_L1);
        const QJsonValue tls = outbound.value("tls"_L1);
        if (!type.isString() || type.toString() != "vless"_L1 || !tls.isObject()) {
            continue;
        }
        const QJsonValue reality = tls.toObject().value("reality"_L1);
        if (!reality.isObject() || !Json::isTrue(reality.toObject().value("enabled"_L1))) {
            continue;
        }
        const QJsonValue utls = tls.toObject().value("utls"_L1);
        if (utls.isObject()) {
            const QJsonObject block = utls.toObject();
            const QJsonValue fingerprint = block.value("fingerprint"_L1);
            if (Json::isTrue(block.value("enabled"_L1)) && fingerprint.isString() &&
                !fingerprint.toString().isEmpty()) {
                continue;
            }
        }
        const QJsonValue tag = outbound.value("tag"_L1);
        throw ConfigValidationError::missingUTLSForReality(tag.isString() ? tag.toString()
                                                                          : QStringLiteral("untagged-vless"));
    }
}
