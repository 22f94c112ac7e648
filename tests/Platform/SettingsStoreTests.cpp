/*
 * Runs the same settings-store expectations against an in-memory store and a file-backed store,
 * then checks how the file-backed one reads switches edited by hand. Each fixture exposes get and
 * reopen. The typed suite writes, reopens and reads again, so for the file store the values must
 * survive into a new store object on the same file.
 */
#include "Platform/SettingsStore.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Both implementations, each with a way to reopen the store as a new process would.
struct InMemory
{
    std::unique_ptr<InMemorySettingsStore> store = std::make_unique<InMemorySettingsStore>();
    SettingsStore &get() { return *store; }
    // Nothing to reload: the memory store keeps its values for the whole test.
    void reopen() {}
};

struct OnDisk
{
    QTemporaryDir dir;
    std::unique_ptr<QSettingsStore> store = std::make_unique<QSettingsStore>(dir.filePath("settings.ini"));
    SettingsStore &get() { return *store; }
    void reopen()
    {
        // Resetting first destroys the old store before a new one opens the same file, so what it
        // wrote must already be in the file for the reads that follow.
        store.reset();
        store = std::make_unique<QSettingsStore>(dir.filePath("settings.ini"));
    }
};

template <typename T>
class SettingsStoreTest : public ::testing::Test
{
protected:
    T fixture;
};

using Implementations = ::testing::Types<InMemory, OnDisk>;
TYPED_TEST_SUITE(SettingsStoreTest, Implementations);

TYPED_TEST(SettingsStoreTest, AbsentAndEmptyStayApart)
{
    SettingsStore &store = this->fixture.get();
    EXPECT_FALSE(store.contains("preferredServerID"));
    EXPECT_EQ(store.value("preferredServerID"), std::nullopt);
    EXPECT_EQ(store.stringValue("preferredServerID", "fallback"), "fallback");

    // An empty string is a stored value, so it must read back as present and empty rather than
    // fall back to the default.
    store.setValue("preferredServerID", QString(""));
    store.setValue("qv.killSwitch", false);
    store.setValue("appLanguage", "chinese");
    this->fixture.reopen();

    SettingsStore &reopened = this->fixture.get();
    EXPECT_TRUE(reopened.contains("preferredServerID"));
    EXPECT_EQ(reopened.stringValue("preferredServerID", "fallback"), "");
    EXPECT_TRUE(reopened.contains("qv.killSwitch"));
    EXPECT_FALSE(reopened.boolValue("qv.killSwitch", true));
    EXPECT_EQ(reopened.stringValue("appLanguage"), "chinese");
    // A value of another type reads as the default.
    EXPECT_TRUE(reopened.boolValue("appLanguage", true));

    // A removal must also last across a reopen, while the other keys stay.
    reopened.remove("preferredServerID");
    this->fixture.reopen();
    EXPECT_FALSE(this->fixture.get().contains("preferredServerID"));
    EXPECT_TRUE(this->fixture.get().contains("appLanguage"));
}

TYPED_TEST(SettingsStoreTest, BooleansSurviveARestart)
{
    this->fixture.get().setValue("autoReconnect", true);
    this->fixture.get().setValue("launchAtLogin", false);
    this->fixture.reopen();
    EXPECT_TRUE(this->fixture.get().boolValue("autoReconnect", false));
    EXPECT_FALSE(this->fixture.get().boolValue("launchAtLogin", true));
    // hasOnboarded was never written, so the default true comes back.
    EXPECT_TRUE(this->fixture.get().boolValue("hasOnboarded", true));
}

// What a person writes into the settings file by hand; the default is the opposite of the meant value.
TEST(SettingsStoreHandEditedTest, TheUsualSpellingsOfASwitchAreRead)
{
    struct Row
    {
        const char *text;
        std::optional<bool> meant;
    };
    const Row rows[] = {
        {"true", true},  {"false", false}, {"True", true}, {"FALSE", false}, {"yes", true},
        {"No", false},   {"on", true},     {"OFF", false}, {"1", true},      {"0", false},
        {" yes ", true}, {"maybe", {}},    {"2", {}},      {"", {}},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.ini");
    QByteArray ini = "[General]\n";
    // Key names follow the row index: switch0 holds "true" and switch13 holds the empty text.
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        ini += "switch" + QByteArray::number(qulonglong(i)) + "=" + rows[i].text + "\n";
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ini);
    file.close();

    QSettingsStore store(path);
    // Each key is read with both defaults. A readable spelling gives the same value both times; an
    // unreadable one, such as maybe, 2 or empty, echoes each default in turn.
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const QString key = QStringLiteral("switch") + QString::number(i);
        const Row &row = rows[i];
        // Unreadable text leaves the default, whichever it is.
        EXPECT_EQ(store.boolValue(key, false), row.meant.value_or(false)) << row.text;
        EXPECT_EQ(store.boolValue(key, true), row.meant.value_or(true)) << row.text;
    }
}

} // namespace
