#pragma once

#include "Core/Security/SecureFile.h"
#include "Core/Utilities/FilePaths.h"

#include <QByteArray>
#include <QString>

#include <QObject>

#include <functional>
#include <memory>

// Announces that "current.json" was written or deleted. Sent on the thread that changed the file, so an
// observer on the main thread receives it queued, after the change.
class ConfigFileEvents final : public QObject
{
    Q_OBJECT

public:
    void announce() { emit changed(); }

signals:
    void changed();
};

// Owns the two cached engine configuration files, "current.json" and "previous.json", under the
// application-support directory's "config". Writes go through 0600 temporary files and renames, so
// "current.json" is always a complete file, readable by the user alone, and never missing once written.
// Holds no lock: callers serialise write() and deleteAll().
class ConfigWriter
{
public:
    using Rename = SecureFile::Rename;

    // The files under applicationSupport + "config". Each write first makes sure the application's own
    // directories exist; another directory must exist already. rename defaults to the file system's own.
    // Removes the temporary files an interrupted write left in the directory.
    explicit ConfigWriter(const QString &applicationSupport = FilePaths::applicationSupport(),
                          Rename rename = {});

    const QString &currentURL() const { return m_currentURL; }
    const QString &previousURL() const { return m_previousURL; }

    // Makes data the new "current.json" and the former one "previous.json". Throws ConfigWriteError.
    void write(const QByteArray &data) const;
    // Removes both files, and any temporary file a crashed write left behind; never fails.
    void deleteAll() const;

    // Announced after every write and deletion, whether it succeeded or not. Copies share it. Whoever else
    // rewrites "current.json" announces it here too.
    ConfigFileEvents &events() const { return *m_events; }
    // Names of the temporary files of a write, also used by whoever replaces "current.json" in place.
    static inline const QString currentTemporaryPrefix = QStringLiteral(".current.json.");
    static inline const QString previousTemporaryPrefix = QStringLiteral(".previous.json.");

private:
    void removeLeftovers() const;
    // Finishes or drops a rotation that a crash cut short.
    void resumeRotation() const;
    void finishRotation() const;

    QString m_currentURL;
    QString m_previousURL;
    QString m_stagedPreviousURL;
    Rename m_rename;
    std::shared_ptr<ConfigFileEvents> m_events = std::make_shared<ConfigFileEvents>();
};
