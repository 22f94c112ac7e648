#pragma once

#include "Core/Concurrency/ErrorBase.h"

// A failed public-IP or country lookup, with the text the verdict shows.
class LeakProbeError final : public ErrorBase
{
public:
    enum class Kind { transport, timedOut, decoding };

    static LeakProbeError transport(QString text) { return LeakProbeError(Kind::transport, std::move(text)); }
    static LeakProbeError timedOut()
    {
        return LeakProbeError(Kind::timedOut, QStringLiteral("The request timed out."));
    }
    // The answer is not the JSON object expected, or its member has the wrong type.
    static LeakProbeError corrupted()
    {
        return LeakProbeError(
            Kind::decoding,
            QStringLiteral("The data couldn’t be read because it isn’t in the correct format."));
    }
    // The answer lacks its member.
    static LeakProbeError missing()
    {
        return LeakProbeError(Kind::decoding,
                              QStringLiteral("The data couldn’t be read because it is missing."));
    }

    Kind kind() const { return m_kind; }
    QString description() const override { return m_text; }

private:
    LeakProbeError(Kind kind, QString text) : m_kind(kind), m_text(std::move(text)) {}
    Kind m_kind;
    QString m_text;
};
