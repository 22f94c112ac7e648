#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QLockFile;
class QTemporaryDir;

// A demo run's private folder. While it lives, the user's data, configuration and cache folders point into
// it, so everything the client writes goes there: the secret store, the configuration cache, the log and
// the single-instance lock and socket (data folder), the settings, the autostart entry and the tunnel
// profiles (configuration folder), and the shader caches of Qt and the graphics driver (cache folder). Its
// end removes the folder and puts the old locations back; a run killed outright leaves it, and the next
// demo run takes it away.
class DemoFolder
{
public:
    // Makes the folder (owner-only) and points the locations at it; nothing when no folder can be made.
    // Call it before anything has read those locations: before the application object (the graphics driver
    // settles its cache folder as it is made), the first settings store and the environment. Takes away
    // first what earlier runs killed outright left in the temporary folder.
    static std::unique_ptr<DemoFolder> make();
    // Removes the demo folders in parent that are this user's own and whose run has ended; a live run's
    // folder and anything of another user stay.
    static void reapLeftovers(const QString &parent);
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
    // Held while the run lives, so that a later run can tell a live folder from a leftover.
    std::unique_ptr<QLockFile> m_runLock;
    std::vector<SavedVariable> m_saved;
    QString m_previousSettingsPath;
};
