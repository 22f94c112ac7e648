/*
 * Holds why a connection failed as one of twenty kinds, with a detail text only for the first six,
 * configDownloadFailed through unknown. The constructor is private, so each value comes from a
 * named factory: the detail kinds take the text, the rest take nothing and keep an empty one.
 * kind(), hasDetail() and detail() expose the value, and equality compares both kind and detail.
 */
#pragma once

#include "App/AppLanguage.h"
#include "Core/Concurrency/ErrorBase.h"

#include <QString>

// Why a connection failed. The text a person sees is always userMessage(); description() is the
// error's plain form for logs, such as processStartFailed("exit 1").
class ConnectionError final : public ErrorBase
{
public:
    // The first six carry a detail text.
    enum class Kind {
        // hasDetail() tests position in this list, so a new detail kind must go before unknown and
        // a new plain kind after it; reordering changes which kinds show their detail.
        configDownloadFailed,
        invalidConfig,
        systemExtensionInstallFailed,
        processStartFailed,
        processExitedUnexpectedly,
        unknown,
        notAuthenticated,
        subscriptionExpired,
        deviceLimitReached,
        singBoxBinaryMissing,
        singBoxBinaryNotExecutable,
        helperNotInstalled,
        helperPermissionDenied,
        helperCommunicationFailed,
        systemExtensionApprovalRequired,
        tunPermissionFailed,
        networkUnavailable,
        serverUnreachable,
        tlsHandshakeFailed,
        udpLikelyBlocked,
    };

    static ConnectionError configDownloadFailed(const QString &detail)
    {
        return {Kind::configDownloadFailed, detail};
    }
    static ConnectionError invalidConfig(const QString &detail) { return {Kind::invalidConfig, detail}; }
    static ConnectionError systemExtensionInstallFailed(const QString &detail)
    {
        return {Kind::systemExtensionInstallFailed, detail};
    }
    static ConnectionError processStartFailed(const QString &detail)
    {
        return {Kind::processStartFailed, detail};
    }
    static ConnectionError processExitedUnexpectedly(const QString &detail)
    {
        return {Kind::processExitedUnexpectedly, detail};
    }
    static ConnectionError unknown(const QString &detail) { return {Kind::unknown, detail}; }
    static ConnectionError notAuthenticated() { return {Kind::notAuthenticated}; }
    static ConnectionError subscriptionExpired() { return {Kind::subscriptionExpired}; }
    static ConnectionError deviceLimitReached() { return {Kind::deviceLimitReached}; }
    static ConnectionError singBoxBinaryMissing() { return {Kind::singBoxBinaryMissing}; }
    static ConnectionError singBoxBinaryNotExecutable() { return {Kind::singBoxBinaryNotExecutable}; }
    static ConnectionError helperNotInstalled() { return {Kind::helperNotInstalled}; }
    static ConnectionError helperPermissionDenied() { return {Kind::helperPermissionDenied}; }
    static ConnectionError helperCommunicationFailed() { return {Kind::helperCommunicationFailed}; }
    static ConnectionError systemExtensionApprovalRequired()
    {
        return {Kind::systemExtensionApprovalRequired};
    }
    static ConnectionError tunPermissionFailed() { return {Kind::tunPermissionFailed}; }
    static ConnectionError networkUnavailable() { return {Kind::networkUnavailable}; }
    static ConnectionError serverUnreachable() { return {Kind::serverUnreachable}; }
    static ConnectionError tlsHandshakeFailed() { return {Kind::tlsHandshakeFailed}; }
    static ConnectionError udpLikelyBlocked() { return {Kind::udpLikelyBlocked}; }

    Kind kind() const { return m_kind; }
    // Example: processStartFailed sits fourth, at or before unknown, so it reports true;
    // notAuthenticated, just after unknown, reports false. It is true even when the stored detail
    // is empty.
    bool hasDetail() const { return m_kind <= Kind::unknown; }
    // Empty for the cases without one.
    const QString &detail() const { return m_detail; }

    QString userMessage(AppLanguage language) const;
    QString description() const override;

    bool operator==(const ConnectionError &other) const
    {
        // Two errors of one kind with different details are unequal, so a failed ConnectionState
        // carrying a new detail counts as a change.
        return m_kind == other.m_kind && m_detail == other.m_detail;
    }

private:
    // Private, so the factories are the only way in, which keeps the detail empty for every kind
    // after unknown.
    ConnectionError(Kind kind, QString detail = {}) : m_kind(kind), m_detail(std::move(detail)) {}

    Kind m_kind;
    QString m_detail;
};
