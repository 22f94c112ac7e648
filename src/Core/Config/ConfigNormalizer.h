#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

// Rewrites the legacy constructs of an engine configuration that the shipped engine no longer accepts.
// A pure function of the bytes: a configuration that needs no change comes back as the very input bytes,
// anything rewritten comes back as compact JSON with sorted keys.
class ConfigNormalizer
{
public:
    // Throws JsonParseError when the bytes are not JSON.
    QByteArray normalize(const QByteArray &data) const;

    // The same migration, also handing back the parsed tree the result stands for, so that a caller that
    // validates next need not parse the bytes a second time.
    struct Migrated
    {
        QByteArray data;
        QJsonDocument document;
        bool changed = false;
    };
    Migrated migrate(const QByteArray &data) const;

private:
    static bool outboundAcceptsDomainResolver(const QJsonObject &outbound);
    static std::optional<QJsonObject> inferredLocalDomainResolver(const QJsonObject &dns);
};
