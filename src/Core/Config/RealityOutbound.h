#pragma once

#include "Core/Utilities/Json.h"

#include <QJsonObject>

#include <optional>

// The "tls" block of a REALITY-secured "vless" outbound, or nullopt for any other outbound. Such outbounds
// need a uTLS fingerprint: migration adds one and validation demands one, so both ask this one test.
inline std::optional<QJsonObject> realityTLS(const QJsonObject &outbound)
{
    using namespace Qt::StringLiterals;
    const QJsonValue type = outbound.value("type"_L1);
    const QJsonValue tls = outbound.value("tls"_L1);
    if (!type.isString() || type.toString() != "vless"_L1 || !tls.isObject()) {
        return std::nullopt;
    }
    const QJsonValue reality = tls.toObject().value("reality"_L1);
    if (!reality.isObject() || !Json::isTrue(reality.toObject().value("enabled"_L1))) {
        return std::nullopt;
    }
    return tls.toObject();
}
