/*
 * Reads and writes the client's files through raw POSIX calls, so that links, pipes and short
 * writes are each handled explicitly. A write goes to a new temporary file beside the target: it
 * is created exclusively, written in full, synced and closed. promote then renames it over the
 * target and syncs the directory, so a reader sees either the old or the new contents. Every
 * write(2) passes through one replaceable function, guarded by a mutex, which
 * exchangeWriteFunction swaps. Failures become FileOperationError, carrying the system's text for
 * errno.
 */
#include "Core/Security/SecureFile.h"

#include "Core/Utilities/Uuid.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

// Guards the function object that writeFunction returns; both writeSome and exchangeWriteFunction
// take it.
std::mutex writeFunctionLock;
SecureFile::WriteFunction &writeFunction()
{
    static SecureFile::WriteFunction function = [](int fd, const void *data, size_t size) {
        return ::write(fd, data, size);
    };
    return function;
}

ssize_t writeSome(int fd, const char *data, size_t size)
{
    // The function is copied under the lock and called outside it, so a swap during a slow write
    // neither races with it nor waits for it.
    SecureFile::WriteFunction function;
    {
        const std::lock_guard lock(writeFunctionLock);
        function = writeFunction();
    }
    return function(fd, data, size);
}

// Every byte or an error: a write that stops short (a full disk) must never pass for a complete one.
void writeAll(int fd, const QByteArray &bytes, const QString &path)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        // Each pass writes what remains. For 10000 bytes where the first write takes 4096, the
        // next pass writes 5904 bytes starting at data + 4096.
        const ssize_t written = writeSome(fd, data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw FileOperationError(QStringLiteral("write"), path, errno);
        }
        // A write that accepts nothing is reported as ENOSPC; otherwise the loop would retry
        // forever.
        if (written == 0) {
            throw FileOperationError(QStringLiteral("write"), path, ENOSPC);
        }
        data += written;
        left -= written;
    }
}

void syncDirectory(const QString &directory)
{
    // Syncing the directory makes a finished rename durable. Failure is ignored, since the file
    // itself is already complete.
    const int fd = ::open(nativePath(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

// Delegates to get the reason text, then sets the number, which the delegated constructor leaves
// at 0.
FileOperationError::FileOperationError(QString operation, QString path, int errorNumber)
    : FileOperationError(std::move(operation), std::move(path),
                         QString::fromLocal8Bit(std::strerror(errorNumber)))
{
    m_errorNumber = errorNumber;
}

FileOperationError::FileOperationError(QString operation, QString path, QString reason)
    : m_operation(std::move(operation)), m_path(std::move(path)), m_errorNumber(0),
      m_reason(std::move(reason))
{}

QString FileOperationError::description() const
{
    return QStringLiteral("%1 %2: %3").arg(m_operation, m_path, m_reason);
}

namespace SecureFile {

QByteArray read(const QString &path)
{
    // Without blocking: a named pipe someone put there would otherwise hold the reader forever.
    const int fd = ::open(nativePath(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        throw FileOperationError(QStringLiteral("open"), path, errno);
    }
    // Closes the descriptor on every exit, including throws.
    const auto closing = qScopeGuard([fd] { ::close(fd); });
    struct stat info
    {};
    if (::fstat(fd, &info) != 0) {
        throw FileOperationError(QStringLiteral("read"), path, errno);
    }
    // The check is made on the open descriptor rather than the path, so the file that was checked
    // is the one that is read.
    if (!S_ISREG(info.st_mode)) {
        throw FileOperationError(QStringLiteral("refuse"), path, QStringLiteral("Not a regular file"));
    }
    QByteArray contents;
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw FileOperationError(QStringLiteral("read"), path, errno);
        }
        if (got == 0) {
            break;
        }
        contents.append(buffer, got);
    }
    return contents;
}

QByteArray readIfPresent(const QString &path)
{
    struct stat info
    {};
    // Only ENOENT and ENOTDIR mean absent. Any other lstat failure, or an entry that exists (a
    // link too), goes on to read, which throws with its own reason.
    if (::lstat(nativePath(path).constData(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
        return {};
    }
    return read(path);
}

void createDirectory(const QString &path)
{
    const QString absolute = QDir::cleanPath(QDir(path).absolutePath());
    // Each prefix is built from the root, so "/a/b" makes "/a" and then "/a/b". mkdir fails on an
    // existing directory, which leaves that directory's permissions untouched.
    const QStringList parts = absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString prefix;
    for (const QString &part : parts) {
        prefix += QLatin1Char('/') + part;
        if (::mkdir(nativePath(prefix).constData(), 0700) == 0) {
            // The umask may have taken bits away.
            setPermissions(prefix, 0700);
        }
    }
}

void setPermissions(const QString &path, mode_t mode)
{
    // Opened without following a link (and without blocking on a pipe), so only the entry itself changes.
    const int fd = ::open(nativePath(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        ::fchmod(fd, mode);
        ::close(fd);
    }
}

void refuseSymbolicLink(const QString &path)
{
    struct stat info
    {};
    if (::lstat(nativePath(path).constData(), &info) == 0 && S_ISLNK(info.st_mode)) {
        throw FileOperationError(QStringLiteral("refuse"), path, ELOOP);
    }
}

QString writeTemporary(const QString &path, const QByteArray &bytes, const QString &tempPrefix,
                       Permissions permissions)
{
    const bool ownerOnly = permissions == Permissions::ownerOnly;
    const QString directory = QFileInfo(path).absolutePath();
    if (ownerOnly) {
        createDirectory(directory);
    }
    // The UUID suffix together with O_EXCL means an existing entry is never reused as the
    // temporary.
    const QString temporary = directory + QLatin1Char('/') + tempPrefix + newUuidString();
    const QByteArray nativeTemporary = nativePath(temporary);

    // Owner-only from the first moment: the secrets are never readable by others, not even briefly.
    const int fd = ::open(nativeTemporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          ownerOnly ? 0600 : 0666);
    if (fd < 0) {
        throw FileOperationError(QStringLiteral("create"), temporary, errno);
    }
    // Records whether the descriptor still needs closing. It is cleared before close, so a failing
    // close is not repeated in the handler.
    bool open = true;
    try {
        if (ownerOnly) {
            ::fchmod(fd, 0600);
        }
        writeAll(fd, bytes, temporary);
        // The contents reach the disk before the file can replace the old one.
        if (::fsync(fd) != 0) {
            throw FileOperationError(QStringLiteral("sync"), temporary, errno);
        }
        open = false;
        if (::close(fd) != 0) {
            throw FileOperationError(QStringLiteral("close"), temporary, errno);
        }
    } catch (...) {
        // Any failure removes the partial temporary and rethrows the original error.
        if (open) {
            ::close(fd);
        }
        ::unlink(nativeTemporary.constData());
        throw;
    }
    return temporary;
}

bool renameEntry(const QString &from, const QString &to, QString *error)
{
    if (::rename(nativePath(from).constData(), nativePath(to).constData()) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}

void promote(const QString &temporary, const QString &path, const Rename &rename)
{
    QString error;
    try {
        refuseSymbolicLink(path);
    } catch (...) {
        ::unlink(nativePath(temporary).constData());
        throw;
    }
    // An empty rename falls back to renameEntry.
    if (!(rename ? rename : Rename(renameEntry))(temporary, path, &error)) {
        ::unlink(nativePath(temporary).constData());
        throw FileOperationError(QStringLiteral("rename"), path, error);
    }
    syncDirectory(QFileInfo(path).absolutePath());
}

void writeAtomically(const QString &path, const QByteArray &bytes, const QString &tempPrefix,
                     Permissions permissions, const Rename &rename)
{
    promote(writeTemporary(path, bytes, tempPrefix, permissions), path, rename);
}

void removeLeftovers(const QString &directory, const QString &tempPrefix)
{
    const QDir dir(directory);
    // Hidden and System are included so that dot-named entries and special entries such as links
    // match the pattern too.
    const QStringList names =
        dir.entryList({tempPrefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        // unlink removes a link itself, never its target.
        ::unlink(nativePath(dir.filePath(name)).constData());
    }
}

std::optional<QString> setAside(const QString &path)
{
    struct stat info
    {};
    // A missing path, an lstat failure or a link moves nothing.
    if (::lstat(nativePath(path).constData(), &info) != 0 || S_ISLNK(info.st_mode)) {
        return std::nullopt;
    }
    const QString moved = path + QStringLiteral(".corrupt.") + newUuidString();
    if (::rename(nativePath(path).constData(), nativePath(moved).constData()) != 0) {
        return std::nullopt;
    }
    // Narrowed after the move; setPermissions does not follow a link.
    setPermissions(moved, 0600);
    return moved;
}

WriteFunction exchangeWriteFunction(WriteFunction function)
{
    const std::lock_guard lock(writeFunctionLock);
    // Hands back the previous function so that the caller can put it back later.
    return std::exchange(writeFunction(), std::move(function));
}

} // namespace SecureFile
