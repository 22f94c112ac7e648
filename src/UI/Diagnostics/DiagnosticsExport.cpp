#include "UI/Diagnostics/DiagnosticsExport.h"

#include "Core/Security/SecureFile.h"
#include "UI/Shared/LocalTime.h"

#include <QFileInfo>
#include <QPointer>

namespace DiagnosticsExport {

QString proposedFileName(Clock::WallTime now)
{
    return QStringLiteral("quorvane-diagnostics-") + formatLocalTime(now, QStringLiteral("yyyyMMdd-HHmmss")) +
           QStringLiteral(".txt");
}

namespace {

Outcome writeReport(const QString &path, const QString &report)
{
    try {
        const QString temporaryPrefix =
            QLatin1Char('.') + QFileInfo(path).fileName() + QStringLiteral(".tmp.");
        SecureFile::writeAtomically(path, report.toUtf8(), temporaryPrefix,
                                    SecureFile::Permissions::standard);
        return {Outcome::Kind::written, nullptr};
    } catch (...) {
        return {Outcome::Kind::failed, std::current_exception()};
    }
}

} // namespace

void run(SaveDialog &dialog, QObject &asker, const Clock &clock, std::function<QString()> report, Done done)
{
    const QPointer<QObject> guard(&asker);
    dialog.choosePath(
        proposedFileName(clock.wallNow()), asker,
        [guard, report = std::move(report), done = std::move(done)](std::optional<QString> path) {
            if (!guard) {
                return;
            }
            done(path && !path->isEmpty() ? writeReport(*path, report()) : Outcome{});
        });
}

} // namespace DiagnosticsExport
