/*
 * Checks that the device identity service hands out one upper-case UUID per keychain entry. The
 * UUID is created and saved on the first request, read back afterwards, replaced when the stored
 * value is empty, and agreed on by concurrent first callers. A scripted keychain wraps an
 * in-memory store so tests can count saves, throw on load or save, and slow loads down to force
 * calls to overlap. Store errors must reach the caller unchanged, and a value handed out must be
 * masked by the log redactor until reset.
 */
#include "Core/Device/DeviceIdentityService.h"
#include "Core/Security/InMemoryKeychainStore.h"
#include "Core/Security/SecretRedactor.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

const QString service = QStringLiteral("com.quorvane.client");
const QString account = QStringLiteral("device.id");

// Counts writes, can fail on demand, and can make each load take a moment so that callers overlap.
class ScriptedStore final : public KeychainStoring
{
public:
    // The save is counted before the failure check, so a failing save still shows in saves while
    // nothing reaches the inner store.
    void save(const QByteArray &data, const QString &s, const QString &a) override
    {
        ++saves;
        if (failSaves) {
            throw KeychainError::unhandled(-25291);
        }
        inner.save(data, s, a);
    }
    std::optional<QByteArray> load(const QString &s, const QString &a) override
    {
        if (failLoads) {
            throw KeychainError::unexpectedData();
        }
        if (slowLoads) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return inner.load(s, a);
    }
    void remove(const QString &s, const QString &a) override { inner.remove(s, a); }

    InMemoryKeychainStore inner;
    // Atomic because the overlapping-calls test saves from several threads; the flags are plain
    // and only set before or between calls.
    std::atomic<int> saves{0};
    bool failSaves = false;
    bool failLoads = false;
    bool slowLoads = false;
};

bool isUpperCaseUuid(const QString &text)
{
    // Built once and anchored at both ends, so lower-case hex, braces or surrounding text fail the
    // check.
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    return pattern.match(text).hasMatch();
}

} // namespace

TEST(DeviceIdentityService, CreatesOnceThenReturnsTheStoredIdentifier)
{
    auto store = std::make_shared<ScriptedStore>();
    DeviceIdentityService identity(store, service, account);

    const QString first = identity.getOrCreateID();
    EXPECT_TRUE(isUpperCaseUuid(first)) << first.toStdString();
    EXPECT_EQ(store->loadString(service, account), first);
    // A second call on the same object must neither change the value nor write it again.
    EXPECT_EQ(identity.getOrCreateID(), first);
    EXPECT_EQ(store->saves.load(), 1) << "a stored identifier is not written again";

    // A fresh service over the same store shows that the value is read back from the keychain, not
    // kept only in the first object.
    DeviceIdentityService restarted(store, service, account);
    EXPECT_EQ(restarted.getOrCreateID(), first);
}

// Hidden from the log once handed out, in whatever form an older build stored it, until it is reset.
TEST(DeviceIdentityService, TheIdentifierIsHiddenFromTheLogUntilItIsReset)
{
    auto store = std::make_shared<ScriptedStore>();
    // A stored value need not be a UUID; it is handed out as it stands.
    store->inner.saveString(QStringLiteral("legacy-device-7"), service, account);
    DeviceIdentityService identity(store, service, account);
    const QString line = QStringLiteral("device legacy-device-7 refused");
    // Before the first getOrCreateID the value is not yet known to the redactor, so the line
    // passes unchanged.
    EXPECT_EQ(SecretRedactor::redactString(line), line);
    ASSERT_EQ(identity.getOrCreateID(), "legacy-device-7");
    EXPECT_EQ(SecretRedactor::redactString(line), "device REDACTED refused");
    identity.reset();
    EXPECT_EQ(SecretRedactor::redactString(line), line);
}

TEST(DeviceIdentityService, EmptyStoredValueIsReplaced)
{
    auto store = std::make_shared<ScriptedStore>();
    // An empty string counts as no identifier, so a new UUID is made and overwrites it.
    store->saveString(QString(), service, account);
    DeviceIdentityService identity(store, service, account);
    const QString id = identity.getOrCreateID();
    EXPECT_TRUE(isUpperCaseUuid(id));
    EXPECT_EQ(store->loadString(service, account), id);
}

TEST(DeviceIdentityService, StoreErrorsPassThroughUnchanged)
{
    auto store = std::make_shared<ScriptedStore>();
    DeviceIdentityService identity(store, service, account);

    // The load throws before anything can be created.
    store->failLoads = true;
    try {
        identity.getOrCreateID();
        FAIL() << "expected the load error";
    } catch (const KeychainError &e) {
        EXPECT_EQ(e, KeychainError::unexpectedData());
    }

    store->failLoads = false;
    // With loads working again the entry is empty, so the service creates an ID and its save
    // throws.
    store->failSaves = true;
    try {
        identity.getOrCreateID();
        FAIL() << "expected the save error";
    } catch (const KeychainError &e) {
        EXPECT_EQ(e, KeychainError::unhandled(-25291));
    }
    // ScriptedStore throws before delegating, so the failed save leaves the keychain entry empty.
    EXPECT_EQ(store->loadString(service, account), std::nullopt);
}

TEST(DeviceIdentityService, OverlappingFirstCallsAgreeOnOneIdentifier)
{
    auto store = std::make_shared<ScriptedStore>();
    // Each load sleeps 2 ms, so the six first calls all see the empty entry at the same time.
    store->slowLoads = true;
    DeviceIdentityService identity(store, service, account);

    constexpr int callers = 6;
    std::vector<QString> ids(callers);
    std::vector<std::thread> threads;
    for (int i = 0; i < callers; ++i) {
        // Each thread writes only its own slot of ids, so the vector needs no lock; i is copied
        // into each thread.
        threads.emplace_back([&, i] { ids[i] = identity.getOrCreateID(); });
    }
    for (auto &thread : threads) {
        thread.join();
    }
    for (const QString &id : ids) {
        EXPECT_EQ(id, ids.front());
    }
    // One save means only one caller created and stored a UUID; every other caller received that
    // same value.
    EXPECT_EQ(store->saves.load(), 1);
}
