#include "UI/Diagnostics/DiagnosticsExport.h"

#include "Core/Security/SecureFile.h"
#include "UI/LocalTime.h"

#include <QFileInfo>

namespace DiagnosticsExport {

QString proposedFileName(Clock::WallTime now)
{
    return QStringLiteral("quorvane-diagnostics-") + formatLocalTime(now, QStringLiteral("yyyyMMdd-HHmmss")) +
           QStringLiteral(".txt");
}

Outcome run(SaveDialog &dialog, const Clock &clock, const std::function<QString()> &report)
{
    const std::optional<QString> path = dialog.choosePath(proposedFileName(clock.wallNow()));
    if (!path || path->isEmpty()) {
        return {};
    }
    try {
        const QString temporaryPrefix =
            QLatin1Char('.') + QFileInfo(*path).fileName() + QStringLiteral(".tmp.");
        SecureFile::writeAtomically(*path, report().toUtf8(), temporaryPrefix,
                                    SecureFile::Permissions::standard);
        return {Outcome::Kind::written, nullptr};
    } catch (...) {
        return {Outcome::Kind::failed, std::current_exception()};
    }
}

} // namespace DiagnosticsExport
