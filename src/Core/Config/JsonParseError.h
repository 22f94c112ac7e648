#pragma once

#include "Core/Concurrency/ErrorBase.h"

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
