#pragma once

#include "Core/Concurrency/ErrorBase.h"

#include <QString>

// Starts the client when the user logs in. The status mirrors the platform's login-item registration.
class LoginItemService
{
public:
    // stale: an entry of ours is there but would not start this program (another program path, turned off
    // by the desktop, or not a file at all); it is rewritten, or removed when the setting is off.
    enum class Status { notRegistered, enabled, requiresApproval, notFound, stale };

    virtual ~LoginItemService() = default;

    virtual Status status() const = 0;
    // Both throw LoginItemError.
    virtual void registerItem() = 0;
    virtual void unregisterItem() = 0;
};

class LoginItemError final : public ErrorBase
{
public:
    enum class Kind {
        // The entry could not be written or removed; a later try may work.
        failed,
        // The desktop cannot start the program from where it is: no entry can help until it moves.
        unlaunchablePath,
    };

    explicit LoginItemError(QString detail, Kind kind = Kind::failed)
        : m_detail(std::move(detail)), m_kind(kind)
    {}
    QString description() const override { return m_detail; }
    Kind kind() const { return m_kind; }

private:
    QString m_detail;
    Kind m_kind;
};

// The desktop's login item: an XDG autostart entry "<application id>.desktop" in the user's autostart
// directory, written atomically.
class XdgAutostartLoginItemService final : public LoginItemService
{
public:
    // autostartDirectory defaults to "autostart" in the user's configuration directory ($XDG_CONFIG_HOME,
    // else ~/.config); executable to this program's path.
    explicit XdgAutostartLoginItemService(QString autostartDirectory = {}, QString executable = {});

    Status status() const override;
    void registerItem() override;
    void unregisterItem() override;

    QString entryPath() const;
    // The entry's text for executable.
    static QByteArray entryText(const QString &executable);
    // One argument of an Exec key, quoted as the Desktop Entry rules require (before the string escapes
    // that every value takes).
    static QString quotedExecArgument(const QString &argument);
    // Whether a desktop can start the program at path from an entry.
    static bool isLaunchable(const QString &path);

private:
    QString executable() const;

    QString m_directory;
    QString m_executable;
};
