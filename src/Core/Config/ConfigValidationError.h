#pragma once

#include "Core/Concurrency/ErrorBase.h"

#include <QString>

// Why an engine configuration is not usable by this client. No text of its own: where it is shown, it
// shows its default textual form, the case name with any payload in parentheses.
class ConfigValidationError final : public ErrorBase
{
public:
    enum class Kind {
        notValidJSON,
        missingUTLSForReality,
        unknownRouteFinal,
        empty,
        notObject,
        missingInbounds,
        noTUNInbound,
        missingOutbounds,
        noUsableOutbound,
    };

    static ConfigValidationError notValidJSON(const QString &detail) { return {Kind::notValidJSON, detail}; }
    static ConfigValidationError missingUTLSForReality(const QString &tag)
    {
        return {Kind::missingUTLSForReality, tag};
    }
    static ConfigValidationError unknownRouteFinal(const QString &final)
    {
        return {Kind::unknownRouteFinal, final};
    }
    static ConfigValidationError empty() { return {Kind::empty, {}}; }
    static ConfigValidationError notObject() { return {Kind::notObject, {}}; }
    static ConfigValidationError missingInbounds() { return {Kind::missingInbounds, {}}; }
    static ConfigValidationError noTUNInbound() { return {Kind::noTUNInbound, {}}; }
    static ConfigValidationError missingOutbounds() { return {Kind::missingOutbounds, {}}; }
    static ConfigValidationError noUsableOutbound() { return {Kind::noUsableOutbound, {}}; }

    Kind kind() const { return m_kind; }
    // The text of the three cases that carry one; empty for the others.
    const QString &payload() const { return m_payload; }

    bool operator==(const ConfigValidationError &other) const
    {
        return m_kind == other.m_kind && m_payload == other.m_payload;
    }

    QString description() const override;

private:
    ConfigValidationError(Kind kind, QString payload) : m_kind(kind), m_payload(std::move(payload)) {}

    Kind m_kind;
    QString m_payload;
};
