#pragma once

#include "Core/Concurrency/Clock.h"
#include "UI/Platform/SaveDialog.h"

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
    // The write's error when failed.
    std::exception_ptr error;
};

// Runs the dialog with the proposed name for the clock's current time; unless it is cancelled, builds the
// report and writes it there atomically in UTF-8 with the default permissions, so that a failed write
// leaves the chosen file as it was.
Outcome run(SaveDialog &dialog, const Clock &clock, const std::function<QString()> &report);

} // namespace DiagnosticsExport
