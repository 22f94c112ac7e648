/*
 * Tests EncryptedFileKeychainStore, which keeps keychain entries as a JSON object sealed with
 * AES-256-GCM in a single file. The helpers derive test keys from seeds with SHA-256 and open
 * files with OpenSSL, independently of the store, so the tests pin the on-disk format as well as
 * round trips. Covered are lazy creation with owner-only permissions, byte-for-byte agreement with
 * FileKeychainStore's JSON, and device key derivation. Also covered are quarantine of unreadable
 * files, failed reads and writes leaving file and cache unchanged, undecodable values, and names
 * that contain the unit separator.
 */
#include "Core/Security/EncryptedFileKeychainStore.h"
#include "Core/Security/FileKeychainStore.h"
#include "Core/Security/SecureFile.h"
#include "Platform/InfoDictionary.h"
#include "StoreTestSupport.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <openssl/evp.h>

namespace {

// Also the bundle identifier that ends the derived-key seed when the info dictionary gives none.
const QString service = QStringLiteral("com.quorvane.client");

SymmetricKey keyFrom(const QByteArray &seed)
{
    // Hashing makes any seed a 32-byte key, the size AES-256 needs; different seeds stand for
    // different machines.
    return SymmetricKey(QCryptographicHash::hash(seed, QCryptographicHash::Sha256));
}

// Opens a store file with OpenSSL directly, following the file layout: nonce (12), ciphertext, tag (16).
std::optional<QByteArray> decryptIndependently(const QByteArray &file, const QByteArray &key)
{
    // 12 nonce bytes plus 16 tag bytes make 28, the smallest sealed file; a 28-byte file holds an
    // empty ciphertext.
    if (file.size() < 28) {
        return std::nullopt;
    }
    const auto *bytes = reinterpret_cast<const unsigned char *>(file.constData());
    // For a 40-byte file: the nonce is bytes 0 to 11, the ciphertext is 12 bytes at 12 to 23, and
    // the tag is the last 16, bytes 24 to 39.
    const int cipherLength = int(file.size()) - 28;
    QByteArray tag = file.right(16);
    QByteArray plain(cipherLength, '\0');
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    int length = 0;
    // The first 12 bytes serve as the IV, which is the default GCM IV length in OpenSSL.
    EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr,
                       reinterpret_cast<const unsigned char *>(key.constData()), bytes);
    EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char *>(plain.data()), &length, bytes + 12,
                      cipherLength);
    // The expected tag must be set before the final call, because verification happens there; a
    // wrong key or one changed byte makes it return something other than 1.
    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16, tag.data());
    const bool ok =
        EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char *>(plain.data()) + length, &length) == 1;
    EVP_CIPHER_CTX_free(ctx);
    return ok ? std::optional(plain) : std::nullopt;
}

QByteArray flipByte(QByteArray bytes, int index)
{
    // Flipping the lowest bit of one byte is enough to make GCM authentication fail.
    bytes[index] = char(bytes[index] ^ 0x01);
    return bytes;
}

class EncryptedFileKeychainStoreTest : public ::testing::Test
{
protected:
    QString path(const QString &name = QStringLiteral("secrets.dat")) const { return dir.filePath(name); }

    QTemporaryDir dir;
    SymmetricKey key = keyFrom("machine-a");
};

} // namespace

TEST_F(EncryptedFileKeychainStoreTest, FirstStartWritesNothingUntilTheFirstWriteWhichIsOwnerOnly)
{
    const QString nested = dir.filePath(QStringLiteral("support/QuorvaneClient"));
    const QString url = nested + QStringLiteral("/secrets.dat");
    // Constructing the store already creates both missing parent folders with mode 0700, before
    // any read or write.
    EncryptedFileKeychainStore store(url, key);
    EXPECT_EQ(permissionsOf(nested), 0700);
    EXPECT_EQ(permissionsOf(dir.filePath(QStringLiteral("support"))), 0700);

    EXPECT_EQ(store.load(service, QStringLiteral("device.id")), std::nullopt);
    EXPECT_TRUE(namesIn(nested).isEmpty()) << "a load must not create the file";

    store.saveString(QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"), service,
                     QStringLiteral("device.id"));
    EXPECT_EQ(namesIn(nested), QStringList{QStringLiteral("secrets.dat")}) << "no temporary file is left";
    // The file is only written at the first save, and then with mode 0600.
    EXPECT_EQ(permissionsOf(url), 0600);

    // A second store with the same key gets the value back, so it was read from the file and not
    // from the first store's memory.
    EncryptedFileKeychainStore reopened(url, key);
    EXPECT_EQ(reopened.loadString(service, QStringLiteral("device.id")),
              QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"));
}

TEST_F(EncryptedFileKeychainStoreTest, FileDecryptsToTheJsonObjectTheFileStoreWrites)
{
    // The machine id is fixed here so that deriveDeviceKey's result can be computed independently
    // below.
    const FixedMachine machine("4f0c3a9d2b8e4e7f9a1b2c3d4e5f6a7b");
    InfoDictionary::reset();
    // The seed is the machine id followed directly by the bundle identifier, with no separator
    // between them.
    const QByteArray expectedKey = QCryptographicHash::hash(
        "4f0c3a9d2b8e4e7f9a1b2c3d4e5f6a7bcom.quorvane.client", QCryptographicHash::Sha256);

    EncryptedFileKeychainStore encrypted(path(), EncryptedFileKeychainStore::deriveDeviceKey());
    FileKeychainStore plain(path(QStringLiteral("dev-keychain.json")));
    // 0xFF 0xFF encodes as "//8=", so the slash escaping shows too.
    const QList<std::pair<QString, QByteArray>> entries = {
        {QStringLiteral("device.id"), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"},
        {QStringLiteral("auth.access_token"), QByteArray("\xff\xff", 2)},
        {QStringLiteral("auth.user_email"), QStringLiteral("ü@example.com").toUtf8()},
    };
    // Both stores get the same saves and the same removal, so their serialized JSON must match
    // byte for byte.
    for (const auto &[account, data] : entries) {
        encrypted.save(data, service, account);
        plain.save(data, service, account);
    }
    encrypted.remove(service, QStringLiteral("auth.user_email"));
    plain.remove(service, QStringLiteral("auth.user_email"));

    const QByteArray sealed = readFile(path());
    const auto plaintext = decryptIndependently(sealed, expectedKey);
    ASSERT_TRUE(plaintext.has_value()) << "the file must open with SHA-256(machine id + bundle id)";
    // Nonce, ciphertext and tag account for every byte, so the file carries no header or other
    // framing.
    EXPECT_EQ(sealed.size(), 12 + plaintext->size() + 16);
    EXPECT_EQ(*plaintext, readFile(path(QStringLiteral("dev-keychain.json"))));
    // Each key is service, U+001F, account, and each value is the base64 of the stored bytes with
    // "/" escaped. The removed email entry is gone, and keys appear in sorted order.
    EXPECT_EQ(*plaintext, QByteArray("{\"com.quorvane.client\\u001fauth.access_token\":\"\\/\\/8=\","
                                     "\"com.quorvane.client\\u001fdevice.id\":"
                                     "\"RTYyMUUxRjgtQzM2Qy00OTVBLTkzRkMtMEMyNDdBM0U2RTVG\"}"));

    // A fresh nonce on every write.
    encrypted.save("x", service, QStringLiteral("other"));
    // Comparing the first 12 bytes shows the nonce changed between two writes under the same key.
    EXPECT_NE(readFile(path()).left(12), sealed.left(12));
}

TEST(EncryptedFileKeychainStoreKey, DerivedFromMachineAndApplicationIdentifiers)
{
    const auto sha = [](const QByteArray &data) {
        return QCryptographicHash::hash(data, QCryptographicHash::Sha256);
    };
    // With an empty machine id the seed falls back to the hex SHA-256 of the home directory path,
    // 64 characters long.
    const QByteArray homeSeed = sha(QDir::homePath().toUtf8()).toHex();
    struct Case
    {
        QByteArray machineId;
        std::optional<QVariantMap> info;
        QByteArray seed;
    };
    // A CFBundleIdentifier in the info dictionary replaces the default; an empty map or no
    // dictionary at all falls back to com.quorvane.client.
    const Case cases[] = {
        {"abc123", QVariantMap{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("org.example.other")}},
         "abc123org.example.other"},
        {"abc123", QVariantMap{}, "abc123com.quorvane.client"},
        {"abc123", std::nullopt, "abc123com.quorvane.client"},
        {"", QVariantMap{}, homeSeed + "com.quorvane.client"},
    };
    for (const Case &c : cases) {
        const FixedMachine machine(c.machineId);
        InfoDictionary::setOverride(c.info);
        EXPECT_EQ(EncryptedFileKeychainStore::deriveDeviceKey().bytes(), sha(c.seed)) << c.seed.constData();
    }
    // The override is cleared so that later tests see the real info dictionary.
    InfoDictionary::reset();
    EXPECT_EQ(homeSeed.size(), 64);
}

TEST_F(EncryptedFileKeychainStoreTest, UnreadableFileIsMovedAsideAndTheStoreStartsEmpty)
{
    const SymmetricKey otherKey = keyFrom("machine-b");
    const struct
    {
        const char *name;
        QByteArray contents;
    } cases[] = {
        {"shorter than a sealed box", "short"},
        {"28 bytes, empty plaintext", Crypto::seal({}, key)},
        {"sealed on another machine", Crypto::seal(R"({"a":"YQ=="})", otherKey)},
        {"tampered", flipByte(Crypto::seal(R"({"a":"YQ=="})", key), 14)},
        {"plaintext not JSON", Crypto::seal("not json", key)},
        {"plaintext a JSON array", Crypto::seal(R"(["YQ=="])", key)},
        {"a value that is not text", Crypto::seal(R"({"a":1})", key)},
    };
    // A quarantined file keeps its name, followed by ".corrupt." and an uppercase UUID.
    static const QRegularExpression quarantined(QStringLiteral(
        "^secrets\\.dat\\.corrupt\\.[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));

    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir caseDir;
        const QString url = caseDir.filePath(QStringLiteral("secrets.dat"));
        writeFile(url, c.contents);
        EncryptedFileKeychainStore store(url, key);

        // The inner catch checks that the error is specifically unexpectedData, then rethrows so
        // that EXPECT_THROW still sees a KeychainError.
        EXPECT_THROW(
            {
                try {
                    store.load(service, QStringLiteral("a"));
                } catch (const KeychainError &e) {
                    EXPECT_EQ(e, KeychainError::unexpectedData());
                    throw;
                }
            },
            KeychainError);
        // Exactly one entry remains: the original file renamed aside, with its bytes and its 0600
        // mode unchanged.
        const QStringList names = namesIn(caseDir.path());
        ASSERT_EQ(names.size(), 1);
        EXPECT_TRUE(quarantined.match(names[0]).hasMatch()) << names[0].toStdString();
        EXPECT_EQ(readFile(caseDir.filePath(names[0])), c.contents);
        EXPECT_EQ(permissionsOf(caseDir.filePath(names[0])), 0600);

        // After quarantine the store reads as empty, and this read neither throws nor recreates
        // the file.
        EXPECT_EQ(store.loadStrings(service, {QStringLiteral("a")}), (QMap<QString, QString>{}));
        EXPECT_EQ(namesIn(caseDir.path()).size(), 1) << "reading the empty store writes nothing";
    }
}

TEST_F(EncryptedFileKeychainStoreTest, SaveOverAnUnreadableFileFailsOnceThenStartsAFreshFile)
{
    {
        // The inner scope ends this store's life before the second one opens the same path with
        // another key.
        EncryptedFileKeychainStore elsewhere(path(), keyFrom("machine-b"));
        elsewhere.saveString(QStringLiteral("old"), service, QStringLiteral("a"));
    }
    EncryptedFileKeychainStore store(path(), key);
    // The first save throws because the existing file cannot be read under this key. The retry
    // then starts from an empty store, so "a" is lost and only "b" survives.
    EXPECT_THROW(store.saveString(QStringLiteral("new"), service, QStringLiteral("b")), KeychainError);
    store.saveString(QStringLiteral("new"), service, QStringLiteral("b"));

    EncryptedFileKeychainStore reopened(path(), key);
    EXPECT_EQ(reopened.loadStrings(service, {QStringLiteral("a"), QStringLiteral("b")}),
              (QMap<QString, QString>{{QStringLiteral("b"), QStringLiteral("new")}}));
}

TEST_F(EncryptedFileKeychainStoreTest, EmptyFileIsAnEmptyStoreAndDeleteWritesTheEmptyObject)
{
    // An empty file decrypts to nothing but counts as an empty store, unlike the 28-byte sealed
    // empty plaintext, which is quarantined.
    writeFile(path(), {});
    EncryptedFileKeychainStore store(path(), key);
    EXPECT_EQ(store.load(service, QStringLiteral("device.id")), std::nullopt);

    QTemporaryDir fresh;
    const QString url = fresh.filePath(QStringLiteral("secrets.dat"));
    EncryptedFileKeychainStore other(url, key);
    // Removing an entry that was never stored still writes the file, sealing an empty object.
    other.remove(service, QStringLiteral("never.stored"));
    EXPECT_EQ(decryptIndependently(readFile(url), key.bytes()), QByteArray("{}"));
    EXPECT_EQ(permissionsOf(url), 0600);
}

TEST_F(EncryptedFileKeychainStoreTest, ReadFailureIsThrownWithoutQuarantine)
{
    // A directory where the file should be: it exists but cannot be read as a file.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("secrets.dat")));
    EncryptedFileKeychainStore store(path(), key);
    // A directory at the path makes the read itself fail, which throws FileOperationError instead
    // of quarantining.
    EXPECT_THROW(store.load(service, QStringLiteral("a")), FileOperationError);
    // The second load fails the same way, so a failed read leaves no empty state behind.
    EXPECT_THROW(store.load(service, QStringLiteral("a")), FileOperationError) << "nothing was cached";
    // The directory stays where it is and is not renamed to a ".corrupt." name.
    EXPECT_EQ(namesIn(dir.path()), QStringList{QStringLiteral("secrets.dat")});
}

TEST_F(EncryptedFileKeychainStoreTest, FailedWriteLeavesFileAndCacheAsTheyWere)
{
    EncryptedFileKeychainStore store(path(), key);
    store.saveString(QStringLiteral("kept"), service, QStringLiteral("a"));
    const QByteArray before = readFile(path());

    // Replace the file by a non-empty directory behind the store's back: the final rename must fail.
    const QString aside = path(QStringLiteral("aside"));
    ASSERT_TRUE(QFile::rename(path(), aside));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("secrets.dat/blocker")));
    // The save fails at the final rename because a non-empty directory now sits at the store's
    // path.
    EXPECT_THROW(store.saveString(QStringLiteral("lost"), service, QStringLiteral("b")), FileOperationError);
    EXPECT_EQ(namesIn(dir.path()), (QStringList{QStringLiteral("aside"), QStringLiteral("secrets.dat")}))
        << "the temporary file is removed";

    EXPECT_EQ(store.loadString(service, QStringLiteral("b")), std::nullopt) << "a failed save is not cached";
    // "a" still loads although the path is now a directory that cannot be read, so it comes from
    // the cache kept before the failed save.
    EXPECT_EQ(store.loadString(service, QStringLiteral("a")), QStringLiteral("kept"));
    EXPECT_EQ(readFile(aside), before);
}

TEST_F(EncryptedFileKeychainStoreTest, ValuesThatDoNotDecodeReadAsAbsent)
{
    // "b2s=" is base64 for "ok", "%%%" is not base64, "b2s" lacks its padding, and "/w==" decodes
    // to the single byte 0xFF.
    const QByteArray json =
        "{\"s\\u001fgood\":\"b2s=\",\"s\\u001fbadBase64\":\"%%%\",\"s\\u001funpadded\":\"b2s\","
        "\"s\\u001fnotUtf8\":\"/w==\"}";
    writeFile(path(), Crypto::seal(json, key));
    EncryptedFileKeychainStore store(path(), key);
    const QString s = QStringLiteral("s");

    EXPECT_EQ(store.load(s, QStringLiteral("badBase64")), std::nullopt);
    EXPECT_EQ(store.load(s, QStringLiteral("unpadded")), std::nullopt);
    // The byte load succeeds, but the string load rejects the same bytes because they are not
    // valid UTF-8.
    EXPECT_EQ(store.load(s, QStringLiteral("notUtf8")), QByteArray("\xff"));
    EXPECT_EQ(store.loadString(s, QStringLiteral("notUtf8")), std::nullopt);
    // loadStrings returns only entries that exist and decode as UTF-8 text; all the others are
    // left out without an error.
    EXPECT_EQ(
        store.loadStrings(s, {QStringLiteral("good"), QStringLiteral("badBase64"), QStringLiteral("unpadded"),
                              QStringLiteral("notUtf8"), QStringLiteral("missing")}),
        (QMap<QString, QString>{{QStringLiteral("good"), QStringLiteral("ok")}}));
}

TEST_F(EncryptedFileKeychainStoreTest, NamesJoinWithTheUnitSeparatorUnescaped)
{
    EncryptedFileKeychainStore store(path(), key);
    const QChar separator(0x1F);
    // The separator is not escaped, so service "a\x1Fb" with account "c" gives the same key as
    // service "a" with account "b\x1Fc".
    store.saveString(QStringLiteral("shared"), QStringLiteral("a") + separator + QStringLiteral("b"),
                     QStringLiteral("c"));
    EXPECT_EQ(store.loadString(QStringLiteral("a"), QStringLiteral("b") + separator + QStringLiteral("c")),
              QStringLiteral("shared"));
}
