/*
 * Proposes a timestamped file name, shows the save dialog, and when it answers with a path builds
 * and writes the report atomically, turning any exception from either step into a failed Outcome
 * handed to done.
 */
#include "UI/Diagnostics/DiagnosticsExport.h"

#include "Core/Security/SecureFile.h"
#include "UI/Shared/LocalTime.h"

#include <QFileInfo>
#include <QPointer>

namespace DiagnosticsExport {

QString proposedFileName(Clock::WallTime now)
{
    // The local date and time down to seconds: two exports proposed within the same second get the
    // same name.
    return QStringLiteral("quorvane-diagnostics-") + formatLocalTime(now, QStringLiteral("yyyyMMdd-HHmmss")) +
           QStringLiteral(".txt");
}

namespace {

// Building the report is part of the export: its failure is told as a failed write is, and nothing is
// written.
Outcome writeReport(const QString &path, const std::function<QString()> &report)
{
    try {
        const QByteArray bytes = report().toUtf8();
        // The temporary file sits hidden beside the target and is named after it: a target
        // report.txt gives the prefix .report.txt.tmp.
        const QString temporaryPrefix =
            QLatin1Char('.') + QFileInfo(path).fileName() + QStringLiteral(".tmp.");
        SecureFile::writeAtomically(path, bytes, temporaryPrefix, SecureFile::Permissions::standard);
        return {Outcome::Kind::written, nullptr};
    } catch (...) {
        return {Outcome::Kind::failed, std::current_exception()};
    }
}

} // namespace

void run(SaveDialog &dialog, QObject &asker, const Clock &clock, std::function<QString()> report, Done done)
{
    // The dialog may answer after asker is destroyed; the guard drops that answer, so neither
    // report nor done runs against a dead object.
    const QPointer<QObject> guard(&asker);
    dialog.choosePath(
        proposedFileName(clock.wallNow()), asker,
        [guard, report = std::move(report), done = std::move(done)](std::optional<QString> path) {
            if (!guard) {
                return;
            }
            // A null or empty path counts as cancelled: a default Outcome has Kind::cancelled and
            // no error.
            done(path && !path->isEmpty() ? writeReport(*path, report) : Outcome{});
        });
}

} // namespace DiagnosticsExport
