/*
 * Checks one path with lstat, so a symbolic link is judged as itself, and reports the first
 * problem it meets in this order: the entry cannot be read, it is the wrong kind, another user
 * owns it, or group or others have any permission bit.
 */
#include "App/OwnEntry.h"

#include <QFile>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace OwnEntry {

std::optional<QString> problem(const QString &path, Kind kind, uid_t user)
{
    struct stat info
    {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        return path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
    }
    const bool rightKind = kind == Kind::folder ? S_ISDIR(info.st_mode) : S_ISSOCK(info.st_mode);
    if (!rightKind) {
        return path + (kind == Kind::folder ? QStringLiteral(" is not a folder")
                                            : QStringLiteral(" is not a socket"));
    }
    if (info.st_uid != user) {
        return path + QStringLiteral(" belongs to another user (uid %1)").arg(info.st_uid);
    }
    // A folder at mode 0750 fails on its group bits, and the message shows the permission bits as
    // four octal digits: "0750".
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        return path + QStringLiteral(" is open to other users (mode %1)")
                          .arg(info.st_mode & 07777, 4, 8, QLatin1Char('0'));
    }
    return std::nullopt;
}

} // namespace OwnEntry
