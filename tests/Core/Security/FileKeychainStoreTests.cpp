/*
 * Tests FileKeychainStore, the plain-JSON file store. A save must replace the file with a new one
 * through a rename, with mode 0600 in a 0700 folder and no temporary file left behind. A file
 * whose content does not decode must be left untouched, while load, save and remove each throw
 * Json::JsonError.
 */
#include "Core/Security/FileKeychainStore.h"
#include "Core/Utilities/Json.h"
#include "StoreTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString service = QStringLiteral("com.quorvane.client");

ino_t inodeOf(const QString &path)
{
    // Zero-initialised, so a path that cannot be stat'ed yields inode 0.
    struct stat info
    {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_ino;
}
} // namespace

TEST(FileKeychainStore, ReplacesItsFileByRenameWithOwnerOnlyPermissions)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("dev"));
    const QString url = folder + QStringLiteral("/dev-keychain.json");
    FileKeychainStore store(url);
    store.saveString(QStringLiteral("one"), service, QStringLiteral("a"));
    EXPECT_EQ(permissionsOf(folder), 0700);
    EXPECT_EQ(permissionsOf(url), 0600);

    // A second name for the old file: a reader that opened it keeps the complete old contents, because the
    // new file takes the name in one rename instead of the old one being removed or rewritten in place.
    const QString oldReader = dir.filePath(QStringLiteral("old-reader"));
    ASSERT_EQ(::link(QFile::encodeName(url).constData(), QFile::encodeName(oldReader).constData()), 0);
    const QByteArray before = readFile(url);
    const ino_t oldInode = inodeOf(url);

    store.saveString(QStringLiteral("two"), service, QStringLiteral("b"));
    // A new inode shows that the file was replaced, not rewritten in place.
    EXPECT_NE(inodeOf(url), oldInode);
    EXPECT_EQ(readFile(oldReader), before);
    EXPECT_EQ(namesIn(folder), QStringList{QStringLiteral("dev-keychain.json")});
    EXPECT_EQ(permissionsOf(url), 0600);
    // The value is stored as base64: "two" becomes "dHdv".
    EXPECT_TRUE(readFile(url).contains("\"com.quorvane.client\\u001fb\":\"dHdv\"")) << "plain text JSON";
}

TEST(FileKeychainStore, FileThatDoesNotDecodeStaysAndEveryOperationFails)
{
    QTemporaryDir dir;
    const QString url = dir.filePath(QStringLiteral("dev-keychain.json"));
    // The value 1 is a number, not a base64 string, so the content cannot be decoded as entries.
    writeFile(url, "{\"a\": 1}");
    FileKeychainStore store(url);
    EXPECT_THROW(store.load(service, QStringLiteral("a")), Json::JsonError);
    EXPECT_THROW(store.saveString(QStringLiteral("x"), service, QStringLiteral("a")), Json::JsonError);
    EXPECT_THROW(store.remove(service, QStringLiteral("a")), Json::JsonError);
    // Every failed call leaves the bytes as they were, and no temporary or quarantine file
    // appears.
    EXPECT_EQ(readFile(url), QByteArray("{\"a\": 1}"));
    EXPECT_EQ(namesIn(dir.path()), QStringList{QStringLiteral("dev-keychain.json")});
}
