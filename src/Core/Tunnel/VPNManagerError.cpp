/*
 * Renders VPNManagerError in its English forms and builds a one-line diagnostic from a
 * tunnel-system error. errorDescription() gives a sentence with the detail appended.
 * debugDescription() gives the case name with the detail quoted and escaped. describeNSError()
 * joins every part a TunnelError carries, and the service puts that text into the errors it
 * throws.
 */
#include "Core/Tunnel/VPNManagerError.h"

#include "Platform/PlatformNames.h"

#include <QStringList>

namespace {

// Enumerator spellings, used only by debugDescription.
QString caseName(VPNManagerError::Kind kind)
{
    switch (kind) {
    case VPNManagerError::Kind::saveFailed:
        return QStringLiteral("saveFailed");
    case VPNManagerError::Kind::startFailed:
        return QStringLiteral("startFailed");
    case VPNManagerError::Kind::stopFailed:
        return QStringLiteral("stopFailed");
    case VPNManagerError::Kind::systemExtensionInstallFailed:
        return QStringLiteral("systemExtensionInstallFailed");
    case VPNManagerError::Kind::notLoaded:
        return QStringLiteral("notLoaded");
    case VPNManagerError::Kind::systemExtensionApprovalRequired:
        return QStringLiteral("systemExtensionApprovalRequired");
    }
    return {};
}

// Wraps text in double quotes and escapes quote, backslash, newline, carriage return, tab and NUL,
// so the entry stays on one line and its end stays clear; every other character is copied.
// Example: disk "full" becomes "disk \"full\"".
QString quoted(const QString &text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            out += QStringLiteral("\\\"");
            break;
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        case 0:
            out += QStringLiteral("\\0");
            break;
        default:
            out += c;
        }
    }
    return out + QLatin1Char('"');
}

} // namespace

// The four detail kinds put a fixed lead before the detail; notLoaded and
// systemExtensionApprovalRequired ignore m_detail.
QString VPNManagerError::errorDescription() const
{
    switch (m_kind) {
    case Kind::saveFailed:
        return QStringLiteral("couldn't save vpn config: ") + m_detail;
    case Kind::startFailed:
        return QStringLiteral("couldn't start the tunnel: ") + m_detail;
    case Kind::stopFailed:
        return QStringLiteral("couldn't stop the tunnel: ") + m_detail;
    case Kind::systemExtensionInstallFailed:
        return PlatformNames::tunnelServiceStartFailedDetail() + m_detail;
    case Kind::notLoaded:
        return QStringLiteral("vpn configuration isn't ready");
    case Kind::systemExtensionApprovalRequired:
        return PlatformNames::tunnelServiceApprovalNeededDetail();
    }
    return {};
}

QString VPNManagerError::debugDescription() const
{
    switch (m_kind) {
    case Kind::saveFailed:
    case Kind::startFailed:
    case Kind::stopFailed:
    case Kind::systemExtensionInstallFailed:
        // Example: startFailed with the detail a, newline, b gives startFailed("a\nb").
        return caseName(m_kind) + QLatin1Char('(') + quoted(m_detail) + QLatin1Char(')');
    case Kind::notLoaded:
    case Kind::systemExtensionApprovalRequired:
        break;
    }
    return caseName(m_kind);
}

// Parts come in a fixed order. domain#code and msg are always there; reason, suggestion and
// underlying come only when present; a VPN code name appears only in the VPN error domain; each
// extra detail pair follows. Example: domain D, code 5, message m and nothing else gives D#5 |
// msg=m.
QString describeNSError(const TunnelError &error)
{
    QStringList parts;
    parts << error.domain() + QLatin1Char('#') + QString::number(error.code());
    parts << QStringLiteral("msg=") + error.localizedDescription();
    if (error.failureReason()) {
        parts << QStringLiteral("reason=") + *error.failureReason();
    }
    if (error.recoverySuggestion()) {
        parts << QStringLiteral("suggestion=") + *error.recoverySuggestion();
    }
    if (const auto &underlying = error.underlying()) {
        parts << QStringLiteral("underlying=") + underlying->domain + QLatin1Char('#') +
                     QString::number(underlying->code) + QLatin1Char(':') + underlying->localizedDescription;
    }
    if (error.domain() == TunnelError::vpnErrorDomain) {
        parts << QStringLiteral("nevpn=") + TunnelError::vpnCodeName(error.code());
    }
    for (const auto &[key, value] : error.details()) {
        parts << key + QLatin1Char('=') + value;
    }
    return parts.join(QStringLiteral(" | "));
}
