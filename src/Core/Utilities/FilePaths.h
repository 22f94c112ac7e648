#pragma once

#include <QString>

// Where the client keeps its files: "QuorvaneClient" in the user's data directory
// ($XDG_DATA_HOME, else ~/.local/share), with "config", "logs" and "cache" below it.
namespace FilePaths {

// The absolute path of the application-support directory, without a trailing slash. Creates nothing.
QString applicationSupport();
// Makes sure the application-support directory and its "config", "logs" and "cache" entries exist, owned
// by the user alone (0700). An entry that cannot be created, or that is not a folder, is left as it is; the
// caller finds out when it writes. Returns applicationSupport().
QString ensureDirectories();

} // namespace FilePaths
