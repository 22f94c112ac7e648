#pragma once

#include "Core/Config/ConfigValidationError.h"
#include "Core/Config/SingBoxConfigSummary.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

// Decides whether an engine configuration is usable by this client and digests it.
class ConfigValidator
{
public:
    // Throws ConfigValidationError.
    SingBoxConfigSummary validate(const QByteArray &data) const;
    // The same tests on a tree already parsed from the bytes (or that the bytes were serialised from),
    // sparing large configurations a second parse. Throws ConfigValidationError.
    SingBoxConfigSummary validate(const QJsonDocument &document) const;

private:
    SingBoxConfigSummary validateObject(const QJsonObject &root) const;
    static void validateRealityVLESSRequiresUTLS(const QJsonObject &root);
};
