#pragma once

// What the window's cards ask of the running application: quitting through the quit rule, answering a
// quit held for the user, and stepping out of the way while the client keeps running.
class ApplicationShell
{
public:
    virtual ~ApplicationShell() = default;

    // A request to quit, as the tray's "quit": it goes through the quit rule.
    virtual void requestQuit() = 0;
    // The answer to a quit held for the quit card: true ends the process, false keeps it running.
    virtual void replyToTermination(bool shouldTerminate) = 0;
    // The window steps aside and the client keeps running: hidden while a tray icon leads back to it,
    // otherwise minimised, so the user always has a way back.
    virtual void keepRunningInBackground() = 0;

    // The process-wide shell that views made from QML use. Without one (tests, screenshots) there is no
    // quit to answer and no window to move, and these do nothing.
    static ApplicationShell &current();
    // Replaces it; nullptr puts back the one that does nothing. Not owned.
    static void setCurrent(ApplicationShell *shell);
};
