#pragma once

#include "Core/Concurrency/ErrorBase.h"
#include "Core/Config/SingBoxConfigSummary.h"

#include <QByteArray>
#include <QJsonObject>

#include <cstddef>

// The bytes are JSON but not a JSON object.
class ConfigParseError final : public ErrorBase
{
public:
    enum class Kind { notJSONObject };

    static ConfigParseError notJSONObject() { return ConfigParseError(); }

    Kind kind() const { return Kind::notJSONObject; }
    bool operator==(const ConfigParseError &) const = default;
    QString description() const override { return QStringLiteral("notJSONObject"); }
};

inline size_t qHash(const ConfigParseError &error, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(error.kind()), seed);
}

class SingBoxConfigParser
{
public:
    // Throws JsonParseError for bytes that are not JSON, ConfigParseError when the top level is no object.
    static SingBoxConfigSummary summarize(const QByteArray &data);
    // The digest of an already parsed configuration.
    static SingBoxConfigSummary summarize(const QJsonObject &root);
};
