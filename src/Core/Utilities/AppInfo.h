#pragma once

#include <QString>

// Which build runs and on which system; computed again on every read.
namespace AppInfo {

// "CFBundleShortVersionString" of the information dictionary when it is text (an empty text included),
// else "0.6.8".
QString shortVersion();
// Short version and build, as in "1.4.0 (52)"; the build is "CFBundleVersion" when it is text, else "1".
QString version();
// The system's lower-case name and its major, minor and patch numbers, as in "linux 6.1.0".
QString osVersion();

} // namespace AppInfo
