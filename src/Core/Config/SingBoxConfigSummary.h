#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// A small digest of an engine configuration, carried in the pipeline's result.
struct SingBoxConfigSummary
{
    bool hasTUNInbound = false;
    QStringList outboundTags;
    QStringList outboundTypes;
    bool hasURLTest = false;
    bool hasHysteria2 = false;
    bool hasTrojan = false;
    bool hasVLESS = false;
    std::optional<QString> routeFinal;

    bool operator==(const SingBoxConfigSummary &) const = default;
};
