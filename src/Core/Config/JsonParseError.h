#pragma once

#include "Core/Concurrency/ErrorBase.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QString>

// The JSON parser's own failure, passed on unchanged: its message and where in the bytes it stopped.
class JsonParseError final : public ErrorBase
{
public:
    explicit JsonParseError(const QJsonParseError &error)
        : m_message(QStringLiteral("%1 at offset %2").arg(error.errorString()).arg(error.offset))
    {}
    QString description() const override { return m_message; }

private:
    QString m_message;
};

// Parses with the platform parser's default options; throws JsonParseError when the bytes are not JSON.
inline QJsonDocument parseJsonDocument(const QByteArray &data)
{
    QJsonParseError parseError{};
    QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        throw JsonParseError(parseError);
    }
    return document;
}
