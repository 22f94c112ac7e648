/*
 * Tests SettingsAccountController's two-tap destructive rows and its diagnostics export on a
 * virtual clock. A first tap on reset or clear saved login arms that row and shows a hint. A timer
 * four seconds later disarms the row, and clears the message only if that hint is still the one
 * shown. A second tap in time performs the action: reset removes only the device identifier from
 * the keychain and then signs out, while clear saved login only signs out. Export asks the save
 * dialog for a path before building and writing the report. Sign-outs are counted and keychain
 * writes are logged, so each test can check which entries were touched.
 */
#include "UI/Settings/SettingsAccountController.h"

#include "Core/Security/InMemoryKeychainStore.h"
#include "UI/Fixtures/ViewFakes.h"
#include "support/FailingKeychainStore.h"
#include "support/VirtualClock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>

using namespace std::chrono_literals;

namespace {

const QString service = QStringLiteral("com.quorvane.client");
const QString resetHint =
    QStringLiteral("tap reset again within 4 seconds to sign out and create a new device id.");
const QString logoutHint =
    QStringLiteral("tap clear saved login again within 4 seconds to disconnect and sign out.");

class SettingsAccountControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Three entries, so a test can show that only device.id was removed and the other two were
        // kept.
        for (const char *account : {"device.id", "auth.access_token", "tunnel.clash_api_secret"}) {
            keychain->saveString(QStringLiteral("value"), service, account);
        }
        // Drops the seeding writes from the log; afterwards it holds only the controller's own
        // removals.
        keychain->clearWriteLog();
    }
    // The four services in order: the identity service over the same keychain, a sign-out
    // coroutine that counts calls, a diagnostics source that throws when factsFail is set, and a
    // getter for the current language.
    SettingsAccountController::Services services()
    {
        return {identity,
                [this]() -> QCoro::Task<void> {
                    ++signOuts;
                    co_return;
                },
                [this] {
                    if (factsFail) {
                        throw std::runtime_error("Log Unreadable");
                    }
                    return DiagnosticsInput{};
                },
                [this] { return language; }};
    }

    std::shared_ptr<FailingKeychainStore> keychain = std::make_shared<FailingKeychainStore>();
    std::shared_ptr<DeviceIdentityService> identity =
        std::make_shared<DeviceIdentityService>(keychain, service, QStringLiteral("device.id"));
    int signOuts = 0;
    AppLanguage language = AppLanguage::english;
    bool factsFail = false;
    VirtualClock clock;
    FakeSaveDialog dialog;
    // Last member, so the keychain, identity, clock and dialog it is built from already exist.
    SettingsAccountController controller{services(), clock, dialog};
};

TEST_F(SettingsAccountControllerTest, FirstTapArmsAndTheDisarmFourSecondsLaterClearsOnlyItsOwnHint)
{
    controller.handleResetDevice();
    EXPECT_TRUE(controller.resetConfirm());
    EXPECT_EQ(controller.accountMessage(), resetHint);
    clock.advance(3999ms);
    EXPECT_TRUE(controller.resetConfirm());
    // 3999 ms leaves the row armed; the 1 ms more reaches exactly four seconds and fires the
    // disarm.
    clock.advance(1ms);
    EXPECT_FALSE(controller.resetConfirm());
    EXPECT_EQ(controller.accountMessage(), QString());

    // A message that replaced the hint outlives the disarm.
    QTemporaryDir folder;
    controller.handleClearSavedLogin();
    EXPECT_EQ(controller.accountMessage(), logoutHint);
    dialog.answer = folder.filePath(QStringLiteral("report.txt"));
    controller.handleExport();
    // The logout disarm fires, but the message is now the export's, so it stays.
    clock.advance(4s);
    EXPECT_FALSE(controller.logoutConfirm());
    EXPECT_EQ(controller.accountMessage(), "diagnostics exported.");
    EXPECT_EQ(keychain->writeLog(), QStringList());
    EXPECT_EQ(signOuts, 0);
}

TEST_F(SettingsAccountControllerTest, ResetConfirmedInTimeDeletesOnlyTheDeviceIdentifierThenSignsOut)
{
    controller.handleResetDevice();
    clock.advance(2s);
    controller.handleResetDevice();
    EXPECT_FALSE(controller.resetConfirm());
    // The identifier is removed synchronously on the second tap, before any clock step.
    EXPECT_EQ(keychain->writeLog(), QStringList{"remove device.id"});
    EXPECT_EQ(keychain->loadString(service, "device.id"), std::nullopt);
    EXPECT_EQ(keychain->loadString(service, "auth.access_token"), "value");
    EXPECT_EQ(keychain->loadString(service, "tunnel.clash_api_secret"), "value");
    // Sign-out is started but only runs on the next clock step, hence the zero-second advance.
    clock.advance(0s);
    EXPECT_EQ(signOuts, 1);
    // The hint stays until its own disarm.
    EXPECT_EQ(controller.accountMessage(), resetHint);
    // Two more seconds reach the first tap's four-second disarm, which clears its hint.
    clock.advance(2s);
    EXPECT_EQ(controller.accountMessage(), QString());
    // The identity service makes a fresh identifier, since the stored one is gone.
    EXPECT_NE(identity->getOrCreateID(), "value");
}

TEST_F(SettingsAccountControllerTest, ResetThatTheStoreRefusesShowsWhyAndStaysSignedIn)
{
    keychain->failRemovesOf("device.id");
    for (const AppLanguage l : {AppLanguage::english, AppLanguage::chinese}) {
        language = l;
        controller.handleResetDevice();
        // Each pass arms and then confirms; the failed removal disarms the row and replaces the
        // hint with the store's error.
        controller.handleResetDevice();
        EXPECT_FALSE(controller.resetConfirm());
        EXPECT_EQ(controller.accountMessage(),
                  AppLanguages::text(l,
                                     "couldn't reset device: the operation couldn\u2019t be completed. "
                                     "(keychainerror.unexpecteddata)",
                                     "无法重置设备：The operation couldn\u2019t be completed. "
                                     "(KeychainError.unexpectedData)"));
    }
    clock.advance(0s);
    EXPECT_EQ(signOuts, 0);
    EXPECT_EQ(keychain->loadString(service, "device.id"), "value");
}

TEST_F(SettingsAccountControllerTest, ClearSavedLoginSignsOutAndKeepsTheDeviceIdentifier)
{
    language = AppLanguage::chinese;
    controller.handleClearSavedLogin();
    EXPECT_EQ(controller.accountMessage(), "请在 4 秒内再次点击清除已保存登录，以断开连接并退出登录。");
    controller.handleClearSavedLogin();
    EXPECT_FALSE(controller.logoutConfirm());
    clock.advance(0s);
    EXPECT_EQ(signOuts, 1);
    EXPECT_EQ(keychain->writeLog(), QStringList());
}

TEST_F(SettingsAccountControllerTest, AnEarlierArmingsDisarmEndsALaterArming)
{
    language = AppLanguage::chinese;
    controller.handleResetDevice();
    EXPECT_EQ(controller.accountMessage(), "请在 4 秒内再次点击重置，以退出登录并创建新的设备 ID。");
    clock.advance(1s);
    // The tap at one second confirms the reset, and the tap at two seconds arms it again.
    controller.handleResetDevice();
    clock.advance(1s);
    controller.handleResetDevice();
    EXPECT_TRUE(controller.resetConfirm());
    // Four seconds after the first tap, its disarm fires and ends the arming made at two seconds:
    // neither the confirm nor the re-arm cancelled the earlier timer.
    clock.advance(2s);
    EXPECT_FALSE(controller.resetConfirm()) << "the first arming's disarm fired";
    // Both flags are independent.
    controller.handleClearSavedLogin();
    controller.handleResetDevice();
    EXPECT_TRUE(controller.logoutConfirm());
    EXPECT_TRUE(controller.resetConfirm());
}

TEST_F(SettingsAccountControllerTest, ExportReportsItsOutcomeInTheMessageLine)
{
    QTemporaryDir folder;
    dialog.answer = std::nullopt;
    // A dialog that returns no path leaves the message empty and writes nothing.
    controller.handleExport();
    EXPECT_EQ(controller.accountMessage(), QString());

    dialog.answer = folder.filePath(QStringLiteral("Missing/report.txt"));
    controller.handleExport();
    // The parent folder does not exist, so the write fails. The English line lower-cases the path,
    // while the Chinese one below keeps Missing.
    EXPECT_TRUE(controller.accountMessage().startsWith("couldn't export diagnostics: create "));
    EXPECT_TRUE(controller.accountMessage().contains("missing/"));
    language = AppLanguage::chinese;
    controller.handleExport();
    EXPECT_TRUE(controller.accountMessage().startsWith("无法导出诊断：create "));
    EXPECT_TRUE(controller.accountMessage().contains("Missing/"));
    dialog.answer = folder.filePath(QStringLiteral("report.txt"));
    controller.handleExport();
    EXPECT_EQ(controller.accountMessage(), "诊断已导出。");
    // The dialog was offered a default file name with a fixed diagnostics prefix.
    EXPECT_TRUE(dialog.proposedNames.first().startsWith("quorvane-diagnostics-"));
}

// The report is built when the dialog answers: a failure to build it is the export's, and nothing is written.
TEST_F(SettingsAccountControllerTest, AReportThatCannotBeBuiltFailsTheExport)
{
    QTemporaryDir folder;
    // The deferring dialog holds its answer until answerPending, so the report is built only then.
    dialog.deferring = true;
    dialog.answer = folder.filePath(QStringLiteral("report.txt"));
    factsFail = true;
    for (const auto &[lang, expected] :
         {std::pair{AppLanguage::english, "couldn't export diagnostics: log unreadable"},
          std::pair{AppLanguage::chinese, "无法导出诊断：Log Unreadable"}}) {
        language = lang;
        controller.handleExport();
        // The throw from the facts source is caught and turned into the message, not passed out of
        // the dialog's answer.
        EXPECT_NO_THROW(dialog.answerPending());
        EXPECT_EQ(controller.accountMessage(), QString::fromUtf8(expected));
    }
    // The folder stays empty: no report and no partial or hidden file.
    EXPECT_FALSE(QFile::exists(*dialog.answer));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
}

} // namespace
