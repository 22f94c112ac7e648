#pragma once

#include "Core/Concurrency/ErrorBase.h"
#include "Core/Utilities/Json.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QString>

// The JSON parser's own failure, passed on unchanged: what it refused and, where known, where.
class JsonParseError final : public ErrorBase
{
public:
    explicit JsonParseError(QString message) : m_message(std::move(message)) {}
    QString description() const override { return m_message; }

private:
    QString m_message;
};

// Parses strictly (see Json::parseDocument); throws JsonParseError when the bytes are not JSON.
inline QJsonDocument parseJsonDocument(const QByteArray &data)
{
    QString error;
    QJsonDocument document = Json::parseDocument(data, &error);
    if (document.isNull()) {
        throw JsonParseError(error);
    }
    return document;
}
