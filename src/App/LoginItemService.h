#pragma once

#include "Core/Concurrency/ErrorBase.h"

#include <QString>

// Starts the client when the user logs in. The status mirrors the platform's login-item registration.
class LoginItemService
{
public:
    enum class Status { notRegistered, enabled, requiresApproval, notFound };

    virtual ~LoginItemService() = default;

    virtual Status status() const = 0;
    // Both throw LoginItemError.
    virtual void registerItem() = 0;
    virtual void unregisterItem() = 0;
};

class LoginItemError final : public ErrorBase
{
public:
    explicit LoginItemError(QString detail) : m_detail(std::move(detail)) {}
    QString description() const override { return m_detail; }

private:
    QString m_detail;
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

private:
    QString m_directory;
    QString m_executable;
};
