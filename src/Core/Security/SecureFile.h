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

// Owner-only file handling for the secret stores.
namespace SecureFile {

// False only when nothing is at path; a path that cannot be examined counts as existing, so that the
// following read reports why.
bool exists(const QString &path);
// The whole file; throws FileOperationError.
QByteArray readAll(const QString &path);
// Creates the directory and its missing parents, each new one with permissions 0700; failures are ignored.
void createDirectory(const QString &path);
// Sets permissions, ignoring failure.
void setPermissions(const QString &path, mode_t mode);
// Writes bytes to a new file named tempPrefix + an upper-case UUID beside path, created with 0600, flushed
// to disk, then renamed over path, so that path always holds either the old or the new contents. Throws
// FileOperationError; the temporary file is removed on failure.
void writeAtomically(const QString &path, const QByteArray &bytes, const QString &tempPrefix);

} // namespace SecureFile
