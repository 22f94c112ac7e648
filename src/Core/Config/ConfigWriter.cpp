#include "Core/Config/ConfigWriter.h"

#include "Core/Config/ConfigWriteError.h"
#include "Core/Utilities/Uuid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString temporaryPrefix = QStringLiteral(".current.json.");

bool systemRename(const QString &from, const QString &to, QString *error)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        *error = qt_error_string(errno);
        return false;
    }
    return true;
}

bool setOwnerOnly(const QString &path, QString *error = nullptr)
{
    if (::chmod(QFile::encodeName(path).constData(), 0600) != 0) {
        if (error) {
            *error = qt_error_string(errno);
        }
        return false;
    }
    return true;
}

// Writes data into a new file created with permissions 0600 from the start, flushed to disk before it is
// closed, so the secrets it holds are never readable by others and a promoted file is never partial.
bool writeNewPrivateFile(const QString &path, const QByteArray &data, QString *error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = qt_error_string(errno);
        return false;
    }
    const char *next = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, size_t(left));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            *error = qt_error_string(errno);
            ::close(fd);
            return false;
        }
        next += written;
        left -= written;
    }
    // Closed whatever fsync says, so a failing disk does not leak a descriptor on every write.
    const bool synced = ::fsync(fd) == 0;
    const int syncError = errno;
    const bool closed = ::close(fd) == 0;
    if (!synced || !closed) {
        *error = qt_error_string(synced ? errno : syncError);
        return false;
    }
    return true;
}

} // namespace

ConfigWriter::ConfigWriter(const QString &applicationSupport, Rename rename)
    : m_currentURL(QDir(applicationSupport).filePath(QStringLiteral("config/current.json"))),
      m_previousURL(QDir(applicationSupport).filePath(QStringLiteral("config/previous.json"))),
      m_rename(rename ? std::move(rename) : Rename(systemRename))
{}

void ConfigWriter::write(const QByteArray &data) const
{
    // Also after a failure: a failed rotation may still have moved files.
    const auto announce = qScopeGuard([this] { m_events->announce(); });
    FilePaths::ensureDirectories();

    const QString directory = QFileInfo(m_currentURL).path();
    if (!QFileInfo::exists(directory)) {
        throw ConfigWriteError::missingDirectory(directory);
    }

    const QString temporary = QDir(directory).filePath(temporaryPrefix + newUuidString());
    QString error;
    if (!writeNewPrivateFile(temporary, data, &error) || !setOwnerOnly(temporary, &error)) {
        QFile::remove(temporary);
        throw ConfigWriteError::writeFailed(error);
    }

    // The rename replaces an older "previous.json" in one step, so a failed rotation leaves both files
    // as they were.
    bool movedCurrentAside = false;
    if (QFileInfo::exists(m_currentURL)) {
        if (!m_rename(m_currentURL, m_previousURL, &error)) {
            QFile::remove(temporary);
            throw ConfigWriteError::promoteFailed(QStringLiteral("rotate: ") + error);
        }
        movedCurrentAside = true;
        setOwnerOnly(m_previousURL);
    }

    const bool promoted = m_rename(temporary, m_currentURL, &error);
    if (promoted && setOwnerOnly(m_currentURL, &error)) {
        return;
    }
    // Undo only what this call did: the configuration it moved aside comes back, an older
    // "previous.json" never does, and no copy of the new bytes (they hold secrets) stays behind.
    QString ignored;
    if (movedCurrentAside) {
        m_rename(m_previousURL, m_currentURL, &ignored);
        setOwnerOnly(m_currentURL);
    } else if (promoted) {
        QFile::remove(m_currentURL);
    }
    QFile::remove(temporary);
    throw ConfigWriteError::promoteFailed(error);
}

void ConfigWriter::deleteAll() const
{
    const auto announce = qScopeGuard([this] { m_events->announce(); });
    QFile::remove(m_currentURL);
    QFile::remove(m_previousURL);
    // A write cut short by a crash leaves its temporary file behind; it holds secrets too. Callers hold the
    // writer lock, so no write of ours is under way.
    const QDir directory = QFileInfo(m_currentURL).dir();
    const QStringList leftovers =
        directory.entryList({temporaryPrefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : leftovers) {
        QFile::remove(directory.filePath(name));
    }
}
