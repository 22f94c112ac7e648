#include "Core/Config/ConfigWriter.h"

#include "Core/Config/ConfigWriteError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

ConfigWriter::ConfigWriter(const QString &applicationSupport, Rename rename)
    : m_currentURL(QDir(applicationSupport).filePath(QStringLiteral("config/current.json"))),
      m_previousURL(QDir(applicationSupport).filePath(QStringLiteral("config/previous.json"))),
      m_stagedPreviousURL(
          QDir(applicationSupport)
              .filePath(QStringLiteral("config/") + previousTemporaryPrefix + QStringLiteral("staged"))),
      m_rename(std::move(rename))
{
    // Before any write of this writer: what lies there is from one that was cut short, and holds secrets.
    resumeRotation();
    removeLeftovers();
}

void ConfigWriter::write(const QByteArray &data) const
{
    // Also after a failure: a failed rotation may still have moved files.
    const auto announce = qScopeGuard([this] { m_events->announce(); });
    resumeRotation();
    FilePaths::ensureDirectories();

    const QString directory = QFileInfo(m_currentURL).path();
    if (!QFileInfo::exists(directory)) {
        throw ConfigWriteError::missingDirectory(directory);
    }

    QString temporary;
    try {
        // A folder someone replaced with a link would take the files elsewhere.
        SecureFile::refuseSymbolicLink(directory);
        temporary = SecureFile::writeTemporary(m_currentURL, data, currentTemporaryPrefix);
    } catch (const FileOperationError &error) {
        throw ConfigWriteError::writeFailed(error.reason());
    }

    // The former configuration is staged as a copy beside "previous.json", the new one then replaces
    // "current.json" in one rename, and only then does the copy become "previous.json": a crash at any point
    // leaves a complete "current.json", and the staged copy tells a rotation that had reached the new file
    // (finished on the next start) from one that had not (dropped). A failed rotation leaves "current.json"
    // as it was and "previous.json" as it was.
    const QFileInfo current(m_currentURL);
    const bool rotating = current.exists() || current.isSymLink();
    if (rotating) {
        try {
            SecureFile::refuseSymbolicLink(m_previousURL);
            SecureFile::writeAtomically(m_stagedPreviousURL, SecureFile::readIfPresent(m_currentURL),
                                        previousTemporaryPrefix, SecureFile::Permissions::ownerOnly,
                                        m_rename);
        } catch (const FileOperationError &error) {
            QFile::remove(temporary);
            throw ConfigWriteError::promoteFailed(QStringLiteral("rotate: ") + error.reason());
        }
    }

    try {
        SecureFile::promote(temporary, m_currentURL, m_rename);
    } catch (const FileOperationError &error) {
        // The rename either happened or did not: "current.json" still holds the former configuration,
        // and the temporary copy of the new one is gone.
        QFile::remove(m_stagedPreviousURL);
        throw ConfigWriteError::promoteFailed(error.reason());
    }
    if (rotating) {
        finishRotation();
    }
}

void ConfigWriter::resumeRotation() const
{
    if (!QFileInfo::exists(m_stagedPreviousURL)) {
        return;
    }
    // The new configuration had replaced "current.json" when that no longer holds the staged copy.
    bool promoted = false;
    try {
        promoted = QFileInfo::exists(m_currentURL) &&
                   SecureFile::readIfPresent(m_stagedPreviousURL) != SecureFile::readIfPresent(m_currentURL);
    } catch (const FileOperationError &) {
        return;
    }
    if (promoted) {
        finishRotation();
    } else {
        QFile::remove(m_stagedPreviousURL);
    }
}

void ConfigWriter::finishRotation() const
{
    // A failure keeps the staged copy, for the next write or start to finish.
    try {
        SecureFile::refuseSymbolicLink(m_previousURL);
    } catch (const FileOperationError &) {
        return;
    }
    QString error;
    (m_rename ? m_rename : SecureFile::Rename(SecureFile::renameEntry))(m_stagedPreviousURL, m_previousURL,
                                                                        &error);
}

void ConfigWriter::deleteAll() const
{
    const auto announce = qScopeGuard([this] { m_events->announce(); });
    QFile::remove(m_currentURL);
    QFile::remove(m_previousURL);
    // Callers hold the writer lock, so no write of ours is under way.
    removeLeftovers();
}

void ConfigWriter::removeLeftovers() const
{
    const QString directory = QFileInfo(m_currentURL).path();
    SecureFile::removeLeftovers(directory, currentTemporaryPrefix);
    SecureFile::removeLeftovers(directory, previousTemporaryPrefix);
}
