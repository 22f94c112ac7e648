/*
 * Tests a login item service that writes a desktop entry into an XDG autostart folder. It covers
 * Exec quoting, writing and removing the entry, failing on an unwritable folder, judging what
 * already stands at the entry path and refusing paths the desktop could not launch. status()
 * reports notRegistered, enabled or stale; registerItem() reaches enabled or throws
 * LoginItemError; unregisterItem() returns to notRegistered and may be repeated.
 */
#include "App/LoginItemService.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>

#include <gtest/gtest.h>

#include <unistd.h>

TEST(XdgAutostartLoginItemServiceTest, QuotesTheProgramPathForTheExecKey)
{
    struct Row
    {
        const char *path;
        const char *exec;
    };
    // The path is wrapped in double quotes. Each quote, dollar sign, backtick or backslash is
    // preceded by two backslashes in the file text, so a backslash becomes four, and a percent
    // sign is doubled.
    const Row rows[] = {
        {"/usr/bin/quorvane-client", R"("/usr/bin/quorvane-client")"},
        {"/opt/My Apps/quorvane", R"("/opt/My Apps/quorvane")"},
        {R"(/opt/a"b/q)", R"("/opt/a\\"b/q")"},
        {"/opt/$HOME/`q`", R"("/opt/\\$HOME/\\`q\\`")"},
        {R"(/opt/back\slash)", R"("/opt/back\\\\slash")"},
        {"/opt/100%/q", R"("/opt/100%%/q")"},
    };
    for (const Row &row : rows) {
        const QByteArray text = XdgAutostartLoginItemService::entryText(QString::fromUtf8(row.path));
        // The newline on each side makes the Exec value match a whole line, not part of a longer
        // one.
        EXPECT_TRUE(text.contains("\nExec=" + QByteArray(row.exec) + "\n")) << row.path << "\n"
                                                                            << text.constData();
    }
}

TEST(XdgAutostartLoginItemServiceTest, WritesAndRemovesTheEntry)
{
    QTemporaryDir home;
    const QString directory = home.filePath("config/autostart");
    // The autostart directory does not exist yet, so registering has to create it before the entry
    // can be opened below.
    XdgAutostartLoginItemService items(directory, "/opt/Quorvane Client/quorvane-client");
    EXPECT_EQ(items.status(), LoginItemService::Status::notRegistered);

    items.registerItem();
    EXPECT_EQ(items.status(), LoginItemService::Status::enabled);
    QFile entry(items.entryPath());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    EXPECT_EQ(entry.readAll(), "[Desktop Entry]\nType=Application\nName=Quorvane\n"
                               "Exec=\"/opt/Quorvane Client/quorvane-client\"\n");
    entry.close();
    // Only the entry itself: no temporary file left beside it.
    EXPECT_EQ(QDir(directory).entryList(QDir::Files | QDir::Hidden).size(), 1);

    items.unregisterItem();
    EXPECT_EQ(items.status(), LoginItemService::Status::notRegistered);
    // Removing an entry that is already gone must not throw.
    EXPECT_NO_THROW(items.unregisterItem());
}

TEST(XdgAutostartLoginItemServiceTest, AFolderItCannotWriteIsAnError)
{
    QTemporaryDir home;
    // A file where the folder should be stops every user, root included.
    const QString blocked = home.filePath("autostart");
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    XdgAutostartLoginItemService items(blocked, "/usr/bin/q");
    EXPECT_THROW(items.registerItem(), LoginItemError);
    EXPECT_EQ(items.status(), LoginItemService::Status::notRegistered);
}

// What may already stand where the entry goes: only our own, switched-on entry counts as enabled, and
// registering puts exactly that in its place.
TEST(XdgAutostartLoginItemServiceTest, AnEntryIsReadBackAndRepairedWhenItWouldNotStartThisProgram)
{
    const QString program = "/opt/Quorvane Client/quorvane-client";
    const QByteArray ours = XdgAutostartLoginItemService::entryText(program);
    struct Row
    {
        const char *name;
        std::optional<QByteArray> file; // nothing: a folder stands there
        LoginItemService::Status status;
    };
    // Only our exact Exec in the Desktop Entry group, not switched off, reads as enabled, and an
    // extra key is tolerated. Another path, Hidden=true, GNOME's disabled key, an Exec in an
    // action group or a directory all read as stale.
    const Row rows[] = {
        {"ours", ours, LoginItemService::Status::enabled},
        {"ours with a key added", ours + "X-GNOME-Autostart-Delay=5\n", LoginItemService::Status::enabled},
        {"an older install's path", XdgAutostartLoginItemService::entryText("/usr/bin/quorvane-client"),
         LoginItemService::Status::stale},
        {"turned off", ours + "Hidden=true\n", LoginItemService::Status::stale},
        {"turned off by GNOME", ours + "X-GNOME-Autostart-enabled=false\n", LoginItemService::Status::stale},
        {"the Exec of another group",
         "[Desktop Entry]\nType=Application\n[Desktop Action x]\nExec=\"" + program.toUtf8() + "\"\n",
         LoginItemService::Status::stale},
        {"a folder", std::nullopt, LoginItemService::Status::stale},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir home;
        XdgAutostartLoginItemService items(home.path(), program);
        if (row.file) {
            QFile entry(items.entryPath());
            ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
            entry.write(*row.file);
        } else {
            // A directory at the entry's own path, which registering must replace with the entry
            // file.
            ASSERT_TRUE(QDir().mkpath(items.entryPath()));
        }
        EXPECT_EQ(items.status(), row.status);

        items.registerItem();
        EXPECT_EQ(items.status(), LoginItemService::Status::enabled);
        // Only stale rows are checked for being rewritten byte for byte to the expected entry
        // text.
        if (row.status == LoginItemService::Status::stale) {
            QFile entry(items.entryPath());
            ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
            EXPECT_EQ(entry.readAll(), ours);
        }
        items.unregisterItem();
        EXPECT_EQ(items.status(), LoginItemService::Status::notRegistered);
    }
}

// GLib's reader looks for the Exec program as written, so a "%" (doubled there, as it must be) names a
// file that is not there, and an entry holds UTF-8 only: no entry could start such a program.
TEST(XdgAutostartLoginItemServiceTest, AProgramPathTheDesktopCannotStartIsRefused)
{
    struct Row
    {
        QString path;
        bool launchable;
    };
    // Spaces and non-Latin UTF-8 characters are accepted. A percent sign, a path decoded from
    // another encoding and a relative path are all refused.
    const Row rows[] = {
        {"/opt/Quorvane Client/quorvane-client", true},
        {QString::fromUtf8("/home/ada/程序/quorvane-client"), true},
        {"/opt/100%/quorvane-client", false},
        // What Qt makes of a path in another encoding.
        {QFile::decodeName("/home/ada/t\xe9l\xe9"
                           "chargements/quorvane-client"),
         false},
        {"quorvane-client", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.path.toStdString());
        QTemporaryDir home;
        XdgAutostartLoginItemService items(home.path(), row.path);
        EXPECT_EQ(XdgAutostartLoginItemService::isLaunchable(row.path), row.launchable);
        if (row.launchable) {
            EXPECT_NO_THROW(items.registerItem());
            continue;
        }
        // A refusal must throw LoginItemError of kind unlaunchablePath; returning normally records
        // a failure, and status stays notRegistered either way.
        try {
            items.registerItem();
            ADD_FAILURE() << "registered";
        } catch (const LoginItemError &error) {
            EXPECT_EQ(error.kind(), LoginItemError::Kind::unlaunchablePath);
        }
        EXPECT_EQ(items.status(), LoginItemService::Status::notRegistered);
    }
}
