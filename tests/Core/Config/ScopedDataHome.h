#pragma once

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

// Points the user's data directory (and with it the application-support directory) into a fresh
// temporary directory for the lifetime of the object.
class ScopedDataHome
{
public:
    ScopedDataHome()
        : m_hadDataHome(qEnvironmentVariableIsSet("XDG_DATA_HOME")), m_savedDataHome(qgetenv("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("data"))));
    }
    ~ScopedDataHome()
    {
        if (m_hadDataHome) {
            qputenv("XDG_DATA_HOME", m_savedDataHome);
        } else {
            qunsetenv("XDG_DATA_HOME");
        }
    }
    ScopedDataHome(const ScopedDataHome &) = delete;
    ScopedDataHome &operator=(const ScopedDataHome &) = delete;

private:
    QTemporaryDir m_dir;
    bool m_hadDataHome;
    QByteArray m_savedDataHome;
};
