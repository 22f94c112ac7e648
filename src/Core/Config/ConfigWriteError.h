#pragma once

#include "Core/Concurrency/ErrorBase.h"

#include <QString>

// Why the cached configuration could not be written. No text of its own: it shows its default textual
// form, the case name with the quoted payload in parentheses.
class ConfigWriteError final : public ErrorBase
{
public:
    enum class Kind { writeFailed, promoteFailed, missingDirectory };

    static ConfigWriteError writeFailed(const QString &detail) { return {Kind::writeFailed, detail}; }
    static ConfigWriteError promoteFailed(const QString &detail) { return {Kind::promoteFailed, detail}; }
    static ConfigWriteError missingDirectory(const QString &path) { return {Kind::missingDirectory, path}; }

    Kind kind() const { return m_kind; }
    const QString &payload() const { return m_payload; }

    bool operator==(const ConfigWriteError &other) const
    {
        return m_kind == other.m_kind && m_payload == other.m_payload;
    }

    QString description() const override;

private:
    ConfigWriteError(Kind kind, QString payload) : m_kind(kind), m_payload(std::move(payload)) {}

    Kind m_kind;
    QString m_payload;
};
