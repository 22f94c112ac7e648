#pragma once

#include "Core/API/APIError.h"
#include "Core/Concurrency/ErrorBase.h"
#include "Core/Config/ConfigValidationError.h"

#include <QString>

#include <variant>

// The failure of the configuration pipeline. No text of its own: it shows its default textual form, the
// case name with the payload in parentheses.
class ConfigServiceError final : public ErrorBase
{
public:
    enum class Kind { apiFailed, downloadFailed, validationFailed, writeFailed, notAuthenticated };

    static ConfigServiceError apiFailed(const APIError &error) { return {Kind::apiFailed, error}; }
    static ConfigServiceError downloadFailed(const QString &detail) { return {Kind::downloadFailed, detail}; }
    static ConfigServiceError validationFailed(const ConfigValidationError &error)
    {
        return {Kind::validationFailed, error};
    }
    static ConfigServiceError writeFailed(const QString &detail) { return {Kind::writeFailed, detail}; }
    static ConfigServiceError notAuthenticated() { return {Kind::notAuthenticated, std::monostate()}; }

    Kind kind() const { return m_kind; }
    // The payload of apiFailed, validationFailed, or downloadFailed and writeFailed; null or empty otherwise.
    const APIError *apiError() const { return std::get_if<APIError>(&m_payload); }
    const ConfigValidationError *validationError() const
    {
        return std::get_if<ConfigValidationError>(&m_payload);
    }
    QString detail() const;

    bool operator==(const ConfigServiceError &other) const
    {
        return m_kind == other.m_kind && m_payload == other.m_payload;
    }

    QString description() const override;

private:
    using Payload = std::variant<std::monostate, APIError, ConfigValidationError, QString>;
    ConfigServiceError(Kind kind, Payload payload) : m_kind(kind), m_payload(std::move(payload)) {}

    Kind m_kind;
    Payload m_payload;
};
