#include "App/DemoFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

namespace {

const char *const dataHome = "XDG_DATA_HOME";
const char *const configHome = "XDG_CONFIG_HOME";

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
    // Made 0700 by mkdtemp.
    auto folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/quorvane-demo-XXXXXX"));
    if (!folder->isValid()) {
        return nullptr;
    }
    return std::unique_ptr<DemoFolder>(new DemoFolder(std::move(folder)));
}

DemoFolder::DemoFolder(std::unique_ptr<QTemporaryDir> folder) : m_folder(std::move(folder))
{
    redirect(dataHome, QStringLiteral("data"));
    redirect(configHome, QStringLiteral("config"));
    m_previousSettingsPath = currentSettingsPath();
    setSettingsPath(m_folder->filePath(QStringLiteral("config")));
}

DemoFolder::~DemoFolder()
{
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
