/*
 * Keeps one process-wide shell pointer, falling back to a do-nothing shell when none is set.
 */
#include "UI/Shell/ApplicationShell.h"

namespace {

class DetachedShell final : public ApplicationShell
{
public:
    void requestQuit() override {}
    void replyToTermination(bool) override {}
    void keepRunningInBackground() override {}
};

ApplicationShell *currentShell = nullptr;

} // namespace

ApplicationShell &ApplicationShell::current()
{
    // A function-local static, so the fallback is built on first use.
    static DetachedShell detached;
    return currentShell ? *currentShell : detached;
}

void ApplicationShell::setCurrent(ApplicationShell *shell)
{
    currentShell = shell;
}
