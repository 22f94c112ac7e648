#include "App/LoginItemService.h"

#include "Platform/InfoDictionary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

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

} // namespace

XdgAutostartLoginItemService::XdgAutostartLoginItemService(QString autostartDirectory, QString executable)
    : m_directory(autostartDirectory.isEmpty() ? defaultAutostartDirectory() : std::move(autostartDirectory)),
      m_executable(std::move(executable))
{}

QString XdgAutostartLoginItemService::entryPath() const
{
    return QDir(m_directory).filePath(entryFileName());
}

LoginItemService::Status XdgAutostartLoginItemService::status() const
{
    return QFileInfo::exists(entryPath()) ? Status::enabled : Status::notRegistered;
}

void XdgAutostartLoginItemService::registerItem()
{
    if (!QDir().mkpath(m_directory)) {
        throw LoginItemError(QStringLiteral("couldn't create ") + m_directory);
    }
    const QString executable =
        m_executable.isEmpty() ? QCoreApplication::applicationFilePath() : m_executable;
    // Written aside and renamed into place, so the desktop never reads half an entry.
    QSaveFile file(entryPath());
    const QByteArray text = entryText(executable);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        throw LoginItemError(QStringLiteral("couldn't write ") + entryPath() + QStringLiteral(": ") +
                             file.errorString());
    }
}

void XdgAutostartLoginItemService::unregisterItem()
{
    QFile file(entryPath());
    if (file.exists() && !file.remove()) {
        throw LoginItemError(QStringLiteral("couldn't remove ") + entryPath() + QStringLiteral(": ") +
                             file.errorString());
    }
}

QByteArray XdgAutostartLoginItemService::entryText(const QString &executable)
{
    const QString exec = escapedStringValue(quotedExecArgument(executable));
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
