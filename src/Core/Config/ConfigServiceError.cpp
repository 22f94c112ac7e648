/*
 * Gives ConfigServiceError its textual form: the case name, followed by the payload in
 * parentheses. Nested errors appear through their own description, and plain text is quoted by
 * quotedDebugText.
 */
#include "Core/Config/ConfigServiceError.h"

#include "Core/Config/DebugText.h"

QString ConfigServiceError::detail() const
{
    const QString *text = std::get_if<QString>(&m_payload);
    // Empty for the kinds whose payload is not text, such as apiFailed or notAuthenticated.
    return text ? *text : QString();
}

QString ConfigServiceError::description() const
{
    switch (m_kind) {
    case Kind::apiFailed:
        // The factories always pair apiFailed with an APIError, so the pointer is not null.
        return QStringLiteral("apiFailed(%1)").arg(apiError()->description());
    case Kind::downloadFailed:
        return QStringLiteral("downloadFailed(%1)").arg(quotedDebugText(detail()));
    case Kind::validationFailed:
        return QStringLiteral("validationFailed(%1)").arg(validationError()->description());
    case Kind::writeFailed:
        return QStringLiteral("writeFailed(%1)").arg(quotedDebugText(detail()));
    case Kind::notAuthenticated:
        return QStringLiteral("notAuthenticated");
    }
    return {};
}
