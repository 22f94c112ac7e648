#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QTemporaryDir;

// A demo run's private folder. While it lives, the user's data and configuration folders point into it,
// so everything the client writes goes there: the secret store, the configuration cache and the log
// (data folder), the settings, the autostart entry and the tunnel profiles (configuration folder). Its
// end removes the folder and puts the old locations back.
class DemoFolder
{
public:
    // Makes the folder (owner-only) and points the locations at it; nothing when no folder can be made.
    // Call it before anything has read those locations: before the first settings store and environment.
    static std::unique_ptr<DemoFolder> make();
    ~DemoFolder();

    DemoFolder(const DemoFolder &) = delete;
    DemoFolder &operator=(const DemoFolder &) = delete;

    QString path() const;

private:
    struct SavedVariable
    {
        const char *name;
        std::optional<QByteArray> value;
    };

    explicit DemoFolder(std::unique_ptr<QTemporaryDir> folder);
    void redirect(const char *variable, const QString &subfolder);

    std::unique_ptr<QTemporaryDir> m_folder;
    std::vector<SavedVariable> m_saved;
    QString m_previousSettingsPath;
};
