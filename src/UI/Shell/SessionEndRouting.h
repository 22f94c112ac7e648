#pragma once

class QGuiApplication;
class QuitCoordinator;

// Hands the session manager's end-of-session request (logout, shutdown) to the quit rule: a held quit
// cancels the session's end when the session manager lets the client ask the user.
void routeSessionEnd(QGuiApplication &application, QuitCoordinator &coordinator);
