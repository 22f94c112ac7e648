#include "App/LoginItemService.h"

#include "Platform/InfoDictionary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <optional>

namespace {

QString defaultAutostartDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart");
}

QString entryFileName()
{
    return InfoDictionary::string(QStringLiteral("CFBundleIdentifier"))
               .value_or(QStringLiteral("com.quorvane.client")) +
           QStringLiteral(".desktop");
}

// The escapes every string value of a desktop entry takes.
QString escapedStringValue(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\')) {
            out += QStringLiteral("\\\\");
        } else if (c == QLatin1Char('\n')) {
            out += QStringLiteral("\\n");
        } else if (c == QLatin1Char('\t')) {
            out += QStringLiteral("\\t");
        } else if (c == QLatin1Char('\r')) {
            out += QStringLiteral("\\r");
        } else {
            out += c;
        }
    }
    return out;
}

// The keys of an entry's main group that decide whether it starts, and what.
struct EntryKeys
{
    std::optional<QString> exec;
    bool turnedOff = false;
};

EntryKeys readEntryKeys(const QString &path)
{
    QFile file(path);
    EntryKeys keys;
    if (!file.open(QIODevice::ReadOnly)) {
        return keys;
    }
    bool inMainGroup = false;
    for (const QByteArray &rawLine : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inMainGroup || equals < 0) {
            continue;
        }
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (key == QLatin1String("Exec")) {
            keys.exec = value;
        } else if ((key == QLatin1String("Hidden") && value == QLatin1String("true")) ||
                   (key == QLatin1String("X-GNOME-Autostart-enabled") && value == QLatin1String("false"))) {
            // How desktops turn an autostart entry off without removing it.
            keys.turnedOff = true;
        }
    }
    return keys;
}

QString execValue(const QString &executable)
{
    return escapedStringValue(XdgAutostartLoginItemService::quotedExecArgument(executable));
}

// A folder cannot be replaced by a file; an empty one left where the entry goes is taken away.
void removeFolderAt(const QString &path)
{
    if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink() && !QDir().rmdir(path)) {
        throw LoginItemError(QStringLiteral("couldn't remove the folder ") + path);
    }
}

} // namespace

XdgAutostartLoginItemService::XdgAutostartLoginItemService(QString autostartDirectory, QString executable)
    : m_directory(autostartDirectory.isEmpty() ? defaultAutostartDirectory() : std::move(autostartDirectory)),
      m_executable(std::move(executable))
{}

QString XdgAutostartLoginItemService::entryPath() const
{
    return QDir(m_directory).filePath(entryFileName());
}

QString XdgAutostartLoginItemService::executable() const
{
    return m_executable.isEmpty() ? QCoreApplication::applicationFilePath() : m_executable;
}

LoginItemService::Status XdgAutostartLoginItemService::status() const
{
    // Read back, not just found: an entry left by an older install, or turned off by the desktop, starts
    // nothing of ours.
    const QFileInfo entry(entryPath());
    if (!entry.exists() && !entry.isSymLink()) {
        return Status::notRegistered;
    }
    const EntryKeys keys = entry.isFile() ? readEntryKeys(entryPath()) : EntryKeys{};
    return keys.exec == execValue(executable()) && !keys.turnedOff ? Status::enabled : Status::stale;
}

void XdgAutostartLoginItemService::registerItem()
{
    const QString program = executable();
    if (!isLaunchable(program)) {
        throw LoginItemError(QStringLiteral("the desktop cannot start ") + program,
                             LoginItemError::Kind::unlaunchablePath);
    }
    if (!QDir().mkpath(m_directory)) {
        throw LoginItemError(QStringLiteral("couldn't create ") + m_directory);
    }
    removeFolderAt(entryPath());
    // Written aside and renamed into place, so the desktop never reads half an entry.
    QSaveFile file(entryPath());
    const QByteArray text = entryText(program);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        throw LoginItemError(QStringLiteral("couldn't write ") + entryPath() + QStringLiteral(": ") +
                             file.errorString());
    }
}

void XdgAutostartLoginItemService::unregisterItem()
{
    removeFolderAt(entryPath());
    QFile file(entryPath());
    if ((file.exists() || QFileInfo(entryPath()).isSymLink()) && !file.remove()) {
        throw LoginItemError(QStringLiteral("couldn't remove ") + entryPath() + QStringLiteral(": ") +
                             file.errorString());
    }
}

bool XdgAutostartLoginItemService::isLaunchable(const QString &path)
{
    // Entries are UTF-8: a path that is not (Qt decodes it with replacement characters) names nothing.
    // GLib's reader checks the Exec program as written, before field codes are expanded, so a "%", doubled
    // as the rules require, names a program that is not there and the entry is dropped.
    return QDir::isAbsolutePath(path) && !path.contains(QChar::ReplacementCharacter) &&
           QFile::decodeName(QFile::encodeName(path)) == path && !path.contains(QLatin1Char('%'));
}

QByteArray XdgAutostartLoginItemService::entryText(const QString &executable)
{
    const QString exec = execValue(executable);
    return (QStringLiteral("[Desktop Entry]\n"
                           "Type=Application\n"
                           "Name=Quorvane\n"
                           "Exec=") +
            exec + QStringLiteral("\n"))
        .toUtf8();
}

QString XdgAutostartLoginItemService::quotedExecArgument(const QString &argument)
{
    // Inside double quotes the four characters below need a backslash; a literal percent sign is doubled so
    // that it is not read as a field code. The string escapes of the value come on top.
    QString out = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\')) {
            out += QLatin1Char('\\');
        } else if (c == QLatin1Char('%')) {
            out += QLatin1Char('%');
        }
        out += c;
    }
    return out + QLatin1Char('"');
}
