#pragma once

// The client as a subscriber leaves it: started in demo mode, signed in, the dashboard loaded and the
// tunnel connected, its window showing the dashboard. Prints connectedLine on the standard output once
// the tunnel is up, then runs until it is ended. Returns the process's exit code.
int runConnectedClient(int argc, char **argv);

inline constexpr char connectedLine[] = "connected";
