#pragma once

#include <QString>

#include <optional>

#include <sys/types.h>

// Whether a folder or socket the client relies on is the user's own and closed to everyone else. Shared
// places (the temporary folder, a runtime folder set up wrongly) let another user put an entry first and
// wait for the client to use it.
namespace OwnEntry {

enum class Kind { folder, socket };

// Why the entry at path is not a kind of user's own with no access for group or others; nothing when it
// is. A symbolic link is never followed: it is a problem itself.
std::optional<QString> problem(const QString &path, Kind kind, uid_t user);

} // namespace OwnEntry
