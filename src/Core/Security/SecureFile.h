#pragma once

#include "Core/Concurrency/ErrorBase.h"

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// A file-system call failed: which one, on what path, and the system's reason.
class FileOperationError final : public ErrorBase
{
public:
    FileOperationError(QString operation, QString path, int errorNumber);
    int errorNumber() const { return m_errorNumber; }
    QString description() const override;

private:
    QString m_operation;
    QString m_path;
    int m_errorNumber;
};

// Owner-only file handling for the secret stores; their atomic write also serves files the user exports.
namespace SecureFile {

// Who may read a file written atomically.
enum class Permissions {
    // 0600 whatever the umask; missing folders are made (0700).
    ownerOnly,
    // A file the user asked for (an export): the default permissions (0666 less the umask), in a folder
    // that must exist.
    standard,
};

// The whole file, or empty when nothing is at path (a store reads a missing and an empty file alike). A
// path that cannot be examined counts as present, so that the read reports why. Throws FileOperationError.
QByteArray readIfPresent(const QString &path);
// Creates the directory and its missing parents, each new one with permissions 0700; failures are ignored.
void createDirectory(const QString &path);
// Sets permissions, ignoring failure.
void setPermissions(const QString &path, mode_t mode);
// Writes bytes to a new file named tempPrefix + an upper-case UUID beside path, flushed to disk, then
// renamed over path, so that path always holds either the old or the new contents. ownerOnly first creates
// the directory of path when missing (0700, failure ignored), creates the file with 0600 and finally sets
// path's permissions to 0600 (failure ignored). Throws FileOperationError; the temporary file is removed on
// failure.
void writeAtomically(const QString &path, const QByteArray &bytes, const QString &tempPrefix,
                     Permissions permissions = Permissions::ownerOnly);

} // namespace SecureFile
