#pragma once

#include "Core/Concurrency/ErrorBase.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

#include <sys/types.h>

// A file-system call failed: which one, on what path, and why.
class FileOperationError final : public ErrorBase
{
public:
    // The reason is the system's text for errorNumber.
    FileOperationError(QString operation, QString path, int errorNumber);
    FileOperationError(QString operation, QString path, QString reason);
    // The system's error number; 0 when the reason came from elsewhere.
    int errorNumber() const { return m_errorNumber; }
    // Why it failed, without the operation and path: "No space left on device".
    const QString &reason() const { return m_reason; }
    QString description() const override;

private:
    QString m_operation;
    QString m_path;
    int m_errorNumber;
    QString m_reason;
};

// Owner-only file handling for the client's own files (secrets, cached configuration, VPN profiles). It
// never follows a symbolic link in the last component of a path it reads, writes, narrows or sets aside:
// someone else's link there is refused with ELOOP ("Too many levels of symbolic links").
namespace SecureFile {

// Renames from over to; on failure returns false with the reason in *error.
using Rename = std::function<bool(const QString &from, const QString &to, QString *error)>;
// The write(2) the writers use; replaceable so that a full disk can be played.
using WriteFunction = std::function<ssize_t(int fd, const void *data, size_t size)>;

// Who may read a file written atomically.
enum class Permissions {
    // 0600 whatever the umask; missing folders are made (0700).
    ownerOnly,
    // A file the user asked for (an export): the default permissions (0666 less the umask), in a folder
    // that must exist.
    standard,
};

// The whole file. Anything but a regular file (a named pipe, a device, a folder) is refused without
// waiting on it. Throws FileOperationError, also when nothing is at path.
QByteArray read(const QString &path);
// The whole file, or empty when nothing is at path (a store reads a missing and an empty file alike). A
// path that cannot be examined counts as present, so that the read reports why. Throws FileOperationError.
QByteArray readIfPresent(const QString &path);
// Creates the directory and its missing parents, each new one with permissions 0700; failures are ignored.
void createDirectory(const QString &path);
// Sets permissions of the file or directory itself, never of a link's target; failure is ignored.
void setPermissions(const QString &path, mode_t mode);
// Throws FileOperationError when path is a symbolic link.
void refuseSymbolicLink(const QString &path);

// Writes bytes to a new file named tempPrefix + an upper-case UUID beside path, every byte checked and
// flushed to disk, and returns its path. ownerOnly creates it with 0600 and makes path's directory when
// missing (0700, failure ignored). Throws FileOperationError; nothing is left behind on failure.
QString writeTemporary(const QString &path, const QByteArray &bytes, const QString &tempPrefix,
                       Permissions permissions = Permissions::ownerOnly);
// The file system's own rename, as a Rename.
bool renameEntry(const QString &from, const QString &to, QString *error);
// Renames the complete temporary file over path (refusing a link there), so that path holds either the
// old or the new contents at every moment. Throws FileOperationError and removes temporary on failure.
// rename defaults to the file system's own.
void promote(const QString &temporary, const QString &path, const Rename &rename = {});
// writeTemporary, then promote.
void writeAtomically(const QString &path, const QByteArray &bytes, const QString &tempPrefix,
                     Permissions permissions = Permissions::ownerOnly, const Rename &rename = {});
// Removes the temporary files an interrupted write left in directory (names starting with tempPrefix).
// Only for a writer that is starting, before it writes; failures are ignored.
void removeLeftovers(const QString &directory, const QString &tempPrefix);
// Moves an unreadable file aside, within its directory, to its name + ".corrupt." + an upper-case UUID,
// owner-only. Returns the new path, or none when nothing was moved (a link is never moved).
std::optional<QString> setAside(const QString &path);

// Replaces the write function until the returned previous one is put back (tests).
WriteFunction exchangeWriteFunction(WriteFunction function);

} // namespace SecureFile
