#include "Core/Security/SecureFile.h"

#include "Core/Utilities/Uuid.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

void writeAll(int fd, const QByteArray &bytes, const QString &path)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw FileOperationError(QStringLiteral("write"), path, errno);
        }
        data += written;
        left -= written;
    }
}

void syncDirectory(const QString &directory)
{
    const int fd = ::open(nativePath(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

FileOperationError::FileOperationError(QString operation, QString path, int errorNumber)
    : m_operation(std::move(operation)), m_path(std::move(path)), m_errorNumber(errorNumber)
{}

QString FileOperationError::description() const
{
    return QStringLiteral("%1 %2: %3")
        .arg(m_operation, m_path, QString::fromLocal8Bit(std::strerror(m_errorNumber)));
}

namespace SecureFile {

QByteArray readIfPresent(const QString &path)
{
    struct stat info
    {};
    if (::lstat(nativePath(path).constData(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
        return {};
    }
    const int fd = ::open(nativePath(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw FileOperationError(QStringLiteral("open"), path, errno);
    }
    QByteArray contents;
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int error = errno;
            ::close(fd);
            throw FileOperationError(QStringLiteral("read"), path, error);
        }
        if (got == 0) {
            break;
        }
        contents.append(buffer, got);
    }
    ::close(fd);
    return contents;
}

void createDirectory(const QString &path)
{
    const QString absolute = QDir::cleanPath(QDir(path).absolutePath());
    const QStringList parts = absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString prefix;
    for (const QString &part : parts) {
        prefix += QLatin1Char('/') + part;
        const QByteArray native = nativePath(prefix);
        if (::mkdir(native.constData(), 0700) == 0) {
            // The umask may have taken bits away.
            ::chmod(native.constData(), 0700);
        }
    }
}

void setPermissions(const QString &path, mode_t mode)
{
    ::chmod(nativePath(path).constData(), mode);
}

void writeAtomically(const QString &path, const QByteArray &bytes, const QString &tempPrefix,
                     Permissions permissions)
{
    const bool ownerOnly = permissions == Permissions::ownerOnly;
    const QString directory = QFileInfo(path).absolutePath();
    if (ownerOnly) {
        createDirectory(directory);
    }
    const QString temporary = directory + QLatin1Char('/') + tempPrefix + newUuidString();
    const QByteArray nativeTemporary = nativePath(temporary);

    // Owner-only from the first moment: the secrets are never readable by others, not even briefly.
    const int fd =
        ::open(nativeTemporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, ownerOnly ? 0600 : 0666);
    if (fd < 0) {
        throw FileOperationError(QStringLiteral("create"), temporary, errno);
    }
    bool open = true;
    try {
        if (ownerOnly) {
            ::fchmod(fd, 0600);
        }
        writeAll(fd, bytes, temporary);
        if (::fsync(fd) != 0) {
            throw FileOperationError(QStringLiteral("sync"), temporary, errno);
        }
        open = false;
        if (::close(fd) != 0) {
            throw FileOperationError(QStringLiteral("close"), temporary, errno);
        }
    } catch (...) {
        if (open) {
            ::close(fd);
        }
        ::unlink(nativeTemporary.constData());
        throw;
    }
    if (::rename(nativeTemporary.constData(), nativePath(path).constData()) != 0) {
        const int error = errno;
        ::unlink(nativeTemporary.constData());
        throw FileOperationError(QStringLiteral("rename"), path, error);
    }
    syncDirectory(directory);
    if (ownerOnly) {
        setPermissions(path, 0600);
    }
}

} // namespace SecureFile
