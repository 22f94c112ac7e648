#include "Core/Config/ConfigWriter.h"

#include "Core/Config/ConfigWriteError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

ConfigWriter::ConfigWriter(const QString &applicationSupport, Rename rename)
    : m_currentURL(QDir(applicationSupport).filePath(QStringLiteral("config/current.json"))),
      m_previousURL(QDir(applicationSupport).filePath(QStringLiteral("config/previous.json"))),
      m_rename(std::move(rename))
{
    // Before any write of this writer: what lies there is from one that was cut short, and holds secrets.
    removeLeftovers();
}

void ConfigWriter::write(const QByteArray &data) const
{
    // Also after a failure: a failed rotation may still have moved files.
    const auto announce = qScopeGuard([this] { m_events->announce(); });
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

    // The former configuration is copied to "previous.json" rather than moved there, and the new one then
    // replaces "current.json" in one rename: a crash at any point leaves a complete "current.json". A
    // failed rotation leaves "current.json" as it was and "previous.json" as it was.
    const QFileInfo current(m_currentURL);
    if (current.exists() || current.isSymLink()) {
        try {
            SecureFile::writeAtomically(m_previousURL, SecureFile::readIfPresent(m_currentURL),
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
        throw ConfigWriteError::promoteFailed(error.reason());
    }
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
