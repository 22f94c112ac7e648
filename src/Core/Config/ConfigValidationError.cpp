/*
 * Builds the textual form of a ConfigValidationError. The three kinds that carry text show it
 * quoted and escaped, for example unknownRouteFinal("proxy"), and the others show only their name.
 */
#include "Core/Config/ConfigValidationError.h"

#include "Core/Config/DebugText.h"

QString ConfigValidationError::description() const
{
    switch (m_kind) {
    case Kind::notValidJSON:
        return QStringLiteral("notValidJSON(%1)").arg(quotedDebugText(m_payload));
    case Kind::missingUTLSForReality:
        return QStringLiteral("missingUTLSForReality(%1)").arg(quotedDebugText(m_payload));
    case Kind::unknownRouteFinal:
        return QStringLiteral("unknownRouteFinal(%1)").arg(quotedDebugText(m_payload));
    case Kind::empty:
        return QStringLiteral("empty");
    case Kind::notObject:
        return QStringLiteral("notObject");
    case Kind::missingInbounds:
        return QStringLiteral("missingInbounds");
    case Kind::noTUNInbound:
        return QStringLiteral("noTUNInbound");
    case Kind::missingOutbounds:
        return QStringLiteral("missingOutbounds");
    case Kind::noUsableOutbound:
        return QStringLiteral("noUsableOutbound");
    }
    // Reached only for a value outside the enum, since every named kind returns above.
    return {};
}
