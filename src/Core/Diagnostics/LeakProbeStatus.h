#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>

#include <optional>

// The leak probe's verdict.
class LeakProbeStatus
{
    Q_GADGET
    Q_PROPERTY(Kind kind READ kind)
    Q_PROPERTY(QString ip READ ip)
    Q_PROPERTY(QString country READ countryText)
    Q_PROPERTY(QString reason READ reason)

public:
    // protected_: the public address differs from the pre-connect one (or none was recorded);
    // leakDetected: it equals it; probeFailed: the lookup failed; unknown: no probe has run;
    // checking: a probe is running.
    enum class Kind { protected_, leakDetected, probeFailed, unknown, checking };
    Q_ENUM(Kind)

    LeakProbeStatus() = default;
    static LeakProbeStatus protected_(QString ip, std::optional<QString> country)
    {
        LeakProbeStatus s(Kind::protected_);
        s.m_ip = std::move(ip);
        s.m_country = std::move(country);
        return s;
    }
    static LeakProbeStatus leakDetected(QString ip)
    {
        LeakProbeStatus s(Kind::leakDetected);
        s.m_ip = std::move(ip);
        return s;
    }
    static LeakProbeStatus probeFailed(QString reason)
    {
        LeakProbeStatus s(Kind::probeFailed);
        s.m_reason = std::move(reason);
        return s;
    }
    static LeakProbeStatus unknown() { return LeakProbeStatus(); }
    static LeakProbeStatus checking() { return LeakProbeStatus(Kind::checking); }

    Kind kind() const { return m_kind; }
    // The address of protected_ and leakDetected; empty otherwise.
    QString ip() const { return m_ip; }
    std::optional<QString> country() const { return m_country; }
    QString countryText() const { return m_country.value_or(QString()); }
    // The failure text of probeFailed; empty otherwise.
    QString reason() const { return m_reason; }

    bool operator==(const LeakProbeStatus &) const = default;

private:
    explicit LeakProbeStatus(Kind kind) : m_kind(kind) {}

    Kind m_kind = Kind::unknown;
    QString m_ip;
    std::optional<QString> m_country;
    QString m_reason;
};
Q_DECLARE_METATYPE(LeakProbeStatus)
