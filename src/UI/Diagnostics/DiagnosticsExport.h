#pragma once

#include "Core/Concurrency/Clock.h"
#include "UI/Desktop/SaveDialog.h"

#include <QObject>
#include <QString>

#include <exception>
#include <functional>

// Saving the diagnostics report to a file the user picks, shared by the diagnostics and settings screens.
namespace DiagnosticsExport {

// "quorvane-diagnostics-yyyyMMdd-HHmmss.txt" for the moment on the local clock.
QString proposedFileName(Clock::WallTime now);

struct Outcome
{
    enum class Kind { cancelled, written, failed };
    Kind kind = Kind::cancelled;
    // The error of building or writing the report when failed.
    std::exception_ptr error;
};

using Done = std::function<void(const Outcome &outcome)>;

// Shows the dialog with the proposed name for the clock's current time and returns. Unless it is
// cancelled, the answer builds the report and writes it there atomically in UTF-8 with the default
// permissions, so that a failed write leaves the chosen file as it was, then tells done; a report that
// cannot be built fails the export the same way and writes nothing. An answer that
// comes after asker is gone does nothing at all: report and done may use asker freely.
void run(SaveDialog &dialog, QObject &asker, const Clock &clock, std::function<QString()> report, Done done);

} // namespace DiagnosticsExport
