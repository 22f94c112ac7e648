/*
 * Helpers for store tests: a machine identity the test fixes, and small file utilities for
 * checking permissions, folder contents and raw bytes.
 */
#pragma once

#include "Platform/SystemInfo.h"

#include <QByteArray>
#include <QDir>
#include <QStringList>

#include <sys/stat.h>

// A machine whose identifier the test chooses.
class FixedMachine final : public SystemInfo
{
public:
    // Constructing installs this object as the current SystemInfo and destroying it sets none, so
    // it must outlive every read of the machine identifier.
    explicit FixedMachine(QByteArray id) : m_id(std::move(id)) { SystemInfo::setCurrent(this); }
    ~FixedMachine() override { SystemInfo::setCurrent(nullptr); }
    QByteArray machineId() const override { return m_id; }

private:
    QByteArray m_id;
};

inline int permissionsOf(const QString &path)
{
    struct stat info
    {};
    // -1 stands for a path stat cannot reach; otherwise the result is the mode's low twelve bits,
    // e.g. 0600.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return -1;
    }
    return int(info.st_mode & 07777);
}

// Every name in dir, hidden ones included.
inline QStringList namesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                               QDir::Name);
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(bytes);
    }
}
