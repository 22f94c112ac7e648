/*
 * Runs one shared set of behaviour tests against every local keychain store. A typed suite builds
 * the fixture once per factory, and each factory makes its store inside the fixture's temporary
 * directory. reopen gives a second object over the same entries. The in-memory factory returns
 * null there, so its tests check the first object instead.
 */
#include "Core/Security/EncryptedFileKeychainStore.h"
#include "Core/Security/FileKeychainStore.h"
#include "Core/Security/InMemoryKeychainStore.h"

#include <QCryptographicHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

// The contract every local store keeps, whatever it stores entries in.

namespace {

const QString service = QStringLiteral("com.quorvane.client");

SymmetricKey testKey()
{
    // A fixed phrase hashed with SHA-256 gives the same 32-byte key on every call, so a reopened
    // encrypted store can read what the first object wrote.
    return SymmetricKey(QCryptographicHash::hash("test machine", QCryptographicHash::Sha256));
}

struct InMemoryFactory
{
    std::unique_ptr<KeychainStoring> make(const QTemporaryDir &)
    {
        return std::make_unique<InMemoryKeychainStore>();
    }
    // A second object over the same entries, where the store has any.
    std::unique_ptr<KeychainStoring> reopen(const QTemporaryDir &) { return nullptr; }
};

struct FileFactory
{
    std::unique_ptr<KeychainStoring> make(const QTemporaryDir &dir)
    {
        return std::make_unique<FileKeychainStore>(dir.filePath(QStringLiteral("dev-keychain.json")));
    }
    // A new object over the same file path, so reads go through what reached the disk rather than
    // any state held by the first object.
    std::unique_ptr<KeychainStoring> reopen(const QTemporaryDir &dir) { return make(dir); }
};

struct EncryptedFactory
{
    std::unique_ptr<KeychainStoring> make(const QTemporaryDir &dir)
    {
        return std::make_unique<EncryptedFileKeychainStore>(dir.filePath(QStringLiteral("secrets.dat")),
                                                            testKey());
    }
    std::unique_ptr<KeychainStoring> reopen(const QTemporaryDir &dir) { return make(dir); }
};

template <typename Factory>
class KeychainStoringContract : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    Factory factory;
};

using Stores = ::testing::Types<InMemoryFactory, FileFactory, EncryptedFactory>;
// Every TYPED_TEST below runs once per listed factory, three times in all.
TYPED_TEST_SUITE(KeychainStoringContract, Stores);

} // namespace

TYPED_TEST(KeychainStoringContract, SavesReplacesLoadsAndDeletes)
{
    auto store = this->factory.make(this->dir);
    const QString account = QStringLiteral("auth.access_token");
    EXPECT_EQ(store->load(service, account), std::nullopt);
    EXPECT_NO_THROW(store->remove(service, account)) << "deleting an absent entry is no error";

    // The explicit length keeps the leading zero byte and the bytes after it; built from the
    // literal alone, the array would stop at the zero.
    const QByteArray binary("\x00\xff\x10 /+=", 7);
    store->save(binary, service, account);
    EXPECT_EQ(store->load(service, account), binary);
    EXPECT_EQ(store->load(QStringLiteral("other.service"), account), std::nullopt);

    store->saveString(QStringLiteral("令牌 2"), service, account);
    EXPECT_EQ(store->loadString(service, account), QStringLiteral("令牌 2"));
    // A saved empty value differs from an absent entry: load gives an empty array, not nullopt.
    store->save({}, service, QStringLiteral("empty"));
    EXPECT_EQ(store->load(service, QStringLiteral("empty")), QByteArray());

    store->remove(service, account);
    EXPECT_EQ(store->load(service, account), std::nullopt);
    EXPECT_EQ(store->load(service, QStringLiteral("empty")), QByteArray()) << "other entries stay";
}

TYPED_TEST(KeychainStoringContract, LoadStringsLeavesOutWhatIsMissingOrNotText)
{
    auto store = this->factory.make(this->dir);
    store->saveString(QStringLiteral("token"), service, QStringLiteral("auth.access_token"));
    // loadString cannot return these bytes as text, so it gives nullopt for them, and loadStrings
    // leaves them out just like the absent user_email.
    store->save(QByteArray("\xc3\x28", 2), service, QStringLiteral("auth.user_id"));
    EXPECT_EQ(store->loadString(service, QStringLiteral("auth.user_id")), std::nullopt);
    EXPECT_EQ(
        store->loadStrings(service, {QStringLiteral("auth.access_token"), QStringLiteral("auth.user_email"),
                                     QStringLiteral("auth.user_id")}),
        (QMap<QString, QString>{{QStringLiteral("auth.access_token"), QStringLiteral("token")}}));
}

TYPED_TEST(KeychainStoringContract, ConcurrentWritersLoseNoEntry)
{
    auto store = this->factory.make(this->dir);
    constexpr int threads = 6;
    constexpr int perThread = 12;
    std::vector<std::thread> workers;
    std::atomic<int> mismatches{0};
    for (int t = 0; t < threads; ++t) {
        // t is captured by value because the loop variable changes while workers run; everything
        // else, the store included, is shared by reference.
        workers.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i) {
                const QString account = QStringLiteral("t%1.%2").arg(t).arg(i);
                store->saveString(account, service, account);
                if (store->loadString(service, account) != account) {
                    ++mismatches;
                }
                // Every read-modify-write must see the others' entries, or one would drop them.
                store->remove(service, QStringLiteral("never.stored"));
            }
        });
    }
    for (auto &worker : workers) {
        worker.join();
    }
    EXPECT_EQ(mismatches.load(), 0);

    // With no reopen, the in-memory store is checked itself. The file stores are checked through a
    // fresh object, so all 72 entries (6 threads of 12) must be in the file.
    auto reopened = this->factory.reopen(this->dir);
    KeychainStoring &check = reopened ? *reopened : *store;
    for (int t = 0; t < threads; ++t) {
        for (int i = 0; i < perThread; ++i) {
            const QString account = QStringLiteral("t%1.%2").arg(t).arg(i);
            EXPECT_EQ(check.loadString(service, account), account);
        }
    }
}
