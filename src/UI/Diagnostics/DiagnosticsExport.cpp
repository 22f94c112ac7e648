#include "UI/Diagnostics/DiagnosticsExport.h"

#include "Core/Security/SecureFile.h"

#include <QDateTime>
#include <QFileInfo>

namespace DiagnosticsExport {

QString proposedFileName(Clock::WallTime now)
{
    const auto milliseconds = std::chrono::floor<std::chrono::milliseconds>(now.time_since_epoch()).count();
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::LocalTime);
    return QStringLiteral("quorvane-diagnostics-") + local.toString(QStringLiteral("yyyyMMdd-HHmmss")) +
           QStringLiteral(".txt");
}

Outcome run(SaveDialog &dialog, const Clock &clock, const std::function<QString()> &report)
{
    const std::optional<QString> path = dialog.choosePath(proposedFileName(clock.wallNow()));
    if (!path || path->isEmpty()) {
        return {};
    }
    try {
        const QString temporaryPrefix = QLatin1Char('.') + QFileInfo(*path).fileName() + QStringLiteral(".tmp.");
        SecureFile::writeAtomically(*path, report().toUtf8(), temporaryPrefix, SecureFile::Permissions::standard);
        return {Outcome::Kind::written, nullptr};
    } catch (...) {
        return {Outcome::Kind::failed, std::current_exception()};
    }
}

} // namespace DiagnosticsExport
