#pragma once

#include "Core/Concurrency/ErrorBase.h"
#include "Platform/TunnelSystem.h"

#include <QString>

// The VPN manager's error. Its texts are English only.
class VPNManagerError final : public ErrorBase
{
public:
    enum class Kind {
        saveFailed,
        startFailed,
        stopFailed,
        systemExtensionInstallFailed,
        notLoaded,
        systemExtensionApprovalRequired,
    };

    static VPNManagerError saveFailed(QString detail) { return {Kind::saveFailed, std::move(detail)}; }
    static VPNManagerError startFailed(QString detail) { return {Kind::startFailed, std::move(detail)}; }
    static VPNManagerError stopFailed(QString detail) { return {Kind::stopFailed, std::move(detail)}; }
    static VPNManagerError systemExtensionInstallFailed(QString detail)
    {
        return {Kind::systemExtensionInstallFailed, std::move(detail)};
    }
    static VPNManagerError notLoaded() { return {Kind::notLoaded, {}}; }
    static VPNManagerError systemExtensionApprovalRequired()
    {
        return {Kind::systemExtensionApprovalRequired, {}};
    }

    Kind kind() const { return m_kind; }
    // The text of the four cases that carry one; empty for the others.
    const QString &detail() const { return m_detail; }

    QString errorDescription() const;
    QString description() const override { return errorDescription(); }
    // The case name, and a text payload in double quotes with its special characters escaped:
    // saveFailed("disk \"full\"").
    QString debugDescription() const;

    bool operator==(const VPNManagerError &other) const
    {
        return m_kind == other.m_kind && m_detail == other.m_detail;
    }

private:
    VPNManagerError(Kind kind, QString detail) : m_kind(kind), m_detail(std::move(detail)) {}

    Kind m_kind;
    QString m_detail;
};

// A diagnostic text with everything a tunnel-system error carries, its parts joined by " | ".
QString describeNSError(const TunnelError &error);
