#include "App/LoginItemService.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

TEST(XdgAutostartLoginItemServiceTest, QuotesTheProgramPathForTheExecKey)
{
    struct Row
    {
        const char *path;
        const char *exec;
    };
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
        EXPECT_TRUE(text.contains("\nExec=" + QByteArray(row.exec) + "\n")) << row.path << "\n"
                                                                            << text.constData();
    }
}

TEST(XdgAutostartLoginItemServiceTest, WritesAndRemovesTheEntry)
{
    QTemporaryDir home;
    const QString directory = home.filePath("config/autostart");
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
