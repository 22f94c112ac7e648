#include "App/DemoFolder.h"

#include "App/OwnEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

const char *const dataHome = "XDG_DATA_HOME";
const char *const configHome = "XDG_CONFIG_HOME";
const char *const cacheHome = "XDG_CACHE_HOME";
const QString namePrefix = QStringLiteral("quorvane-demo-");
const QString runLockName = QStringLiteral("run.lock");

// Settings objects find their folder once per process, so the folder is set on them directly as well.
void setSettingsPath(const QString &path)
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, path);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, path);
}

QString currentSettingsPath()
{
    const QSettings probe(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("probe"));
    return QFileInfo(probe.fileName()).absolutePath();
}

} // namespace

std::unique_ptr<DemoFolder> DemoFolder::make()
{
    reapLeftovers(QDir::tempPath());
    // Made 0700 by mkdtemp.
    auto folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QLatin1Char('/') + namePrefix +
                                                  QStringLiteral("XXXXXX"));
    if (!folder->isValid()) {
        return nullptr;
    }
    return std::unique_ptr<DemoFolder>(new DemoFolder(std::move(folder)));
}

void DemoFolder::reapLeftovers(const QString &parent)
{
    const uid_t user = ::getuid();
    const QStringList names =
        QDir(parent).entryList({namePrefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden | QDir::NoSymLinks);
    for (const QString &name : names) {
        const QString path = QDir(parent).filePath(name);
        // Another user's folder, or one made to look like ours, is none of our business.
        if (OwnEntry::problem(path, OwnEntry::Kind::folder, user)) {
            continue;
        }
        // A folder without the lock is a run starting this very moment: left alone. Taking the lock works
        // only when the run that held it has ended.
        QLockFile runLock(QDir(path).filePath(runLockName));
        runLock.setStaleLockTime(0);
        if (!QFileInfo::exists(runLock.fileName()) || !runLock.tryLock(0)) {
            continue;
        }
        runLock.unlock();
        QDir(path).removeRecursively();
    }
}

DemoFolder::DemoFolder(std::unique_ptr<QTemporaryDir> folder)
    : m_folder(std::move(folder)), m_runLock(std::make_unique<QLockFile>(m_folder->filePath(runLockName)))
{
    m_runLock->tryLock(0);
    redirect(dataHome, QStringLiteral("data"));
    redirect(configHome, QStringLiteral("config"));
    redirect(cacheHome, QStringLiteral("cache"));
    m_previousSettingsPath = currentSettingsPath();
    setSettingsPath(m_folder->filePath(QStringLiteral("config")));
}

DemoFolder::~DemoFolder()
{
    m_runLock.reset();
    setSettingsPath(m_previousSettingsPath);
    for (const SavedVariable &saved : m_saved) {
        if (saved.value) {
            qputenv(saved.name, *saved.value);
        } else {
            qunsetenv(saved.name);
        }
    }
}

QString DemoFolder::path() const
{
    return m_folder->path();
}

void DemoFolder::redirect(const char *variable, const QString &subfolder)
{
    m_saved.push_back({variable, qEnvironmentVariableIsSet(variable)
                                     ? std::optional<QByteArray>(qgetenv(variable))
                                     : std::nullopt});
    const QString target = m_folder->filePath(subfolder);
    QDir().mkpath(target);
    qputenv(variable, QFile::encodeName(target));
}
