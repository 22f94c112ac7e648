/*
 * Tests the bug-report sheet controller: when a message may be sent, what a send carries, and how
 * sign-in, store and server failures show. Each sheet is built on the shared UI test environment's
 * fake API, session and identity store. Sends run on its virtual clock, so a test advances the
 * clock to let a request finish. The fixture installs a fake system and an overridden version
 * dictionary so the context line is fixed, and the destructor undoes both.
 */
#include "UI/BugReport/BugReportSheetController.h"

#include "Core/API/APIError.h"
#include "Platform/InfoDictionary.h"
#include "Platform/SystemInfo.h"
#include "UI/Fixtures/UITestEnvironment.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace std::chrono_literals;

namespace {

class BugReportSheetControllerTest : public testing::Test, protected UITestEnvironment
{
protected:
    BugReportSheetControllerTest()
    {
        // Both setters are static, so the destructor restores them to keep later tests unaffected.
        SystemInfo::setCurrent(&system);
        InfoDictionary::setOverride(
            QVariantMap{{"CFBundleShortVersionString", "2.1.0"}, {"CFBundleVersion", "77"}});
    }
    ~BugReportSheetControllerTest() override
    {
        InfoDictionary::reset();
        SystemInfo::setCurrent(nullptr);
    }

    std::unique_ptr<BugReportSheetController> makeSheet(const QString &message)
    {
        auto sheet = std::make_unique<BugReportSheetController>(api, session, identity);
        // English is set first, so error texts compare against fixed English strings unless a test
        // switches the language.
        sheet->setLanguageRawValue(QStringLiteral("english"));
        sheet->setMessage(message);
        return sheet;
    }

    struct FakeSystem final : SystemInfo
    {
        OSVersion osVersion() const override { return {6, 12, 3}; }
    } system;
};

} // namespace

TEST_F(BugReportSheetControllerTest, SendingNeedsFourCharactersAfterTrimming)
{
    struct Case
    {
        QString message;
        bool sendable;
    };
    // Length is counted after trimming, by character rather than UTF-16 unit: three emoji are six
    // units yet cannot be sent, while four can. Inner whitespace counts, so a, two newlines and b
    // passes.
    const Case cases[] = {
        {"", false},    {"abc", false}, {" \n ab \r\n\t", false}, {"abcd", true}, {"\n  abcd  \n", true},
        {"😀😀😀", false}, {"😀😀😀😀", true}, {"a\n\nb", true},
    };
    signIn(QStringLiteral("tok-A"));
    for (const Case &c : cases) {
        const auto sheet = makeSheet(c.message);
        EXPECT_EQ(sheet->canSend(), c.sendable) << c.message.toStdString();
        sheet->submit();
        EXPECT_EQ(sheet->submitting(), c.sendable);
        EXPECT_EQ(sheet->error(), "");
    }
    clock.advance(1s);
    // Only the four sendable cases reached the API, one call each.
    EXPECT_EQ(api->bugReports.calls.size(), 4);
}

TEST_F(BugReportSheetControllerTest, SignedOutSaysSoAndSendsNothing)
{
    const auto sheet = makeSheet(QStringLiteral("it broke"));
    sheet->submit();
    EXPECT_EQ(sheet->error(), "not signed in.");
    EXPECT_FALSE(sheet->submitting());
    sheet->setLanguageRawValue(QStringLiteral("chinese"));
    sheet->submit();
    // The error text follows the sheet's current language on each submit.
    EXPECT_EQ(sheet->error(), "未登录。");

    // An unreadable store is the same.
    store->inner().saveString(QStringLiteral("tok-A"), service, KeychainStore::Account::accessToken);
    // A token is stored but every load fails, which also reads as signed out.
    store->failLoads();
    sheet->setLanguageRawValue(QStringLiteral("english"));
    sheet->submit();
    EXPECT_EQ(sheet->error(), "not signed in.");
    clock.advance(2s);
    EXPECT_TRUE(api->bugReports.calls.isEmpty());
    // The failed submits leave the message untouched.
    EXPECT_EQ(sheet->message(), "it broke");
}

TEST_F(BugReportSheetControllerTest, ASentReportCarriesTheTrimmedMessageAndTheContextLine)
{
    signIn(QStringLiteral("tok-A"));
    const auto sheet = makeSheet(QStringLiteral(" \n it broke\n\nagain \n"));
    EXPECT_EQ(sheet->contextLine(), "Linux 6.12 · Quorvane 2.1.0 (build 2.1.0 (77))");
    EXPECT_EQ(sheet->attachLine(), "we'll attach: Linux 6.12 · Quorvane 2.1.0 (build 2.1.0 (77))");
    sheet->submit();
    EXPECT_TRUE(sheet->submitting());
    EXPECT_FALSE(sheet->canSend());
    EXPECT_EQ(sheet->sendLabel(), "sending…");
    // A second submit while sending is ignored; only one call reaches the API once the clock
    // moves.
    sheet->submit();

    clock.advance(1s);
    ASSERT_EQ(api->bugReports.calls.size(), 1);
    const ControlledCall &sent = api->bugReports.calls[0];
    // Spaces and newlines at both ends are trimmed, while the blank line inside stays.
    EXPECT_EQ(sent.text, "it broke\n\nagain");
    EXPECT_EQ(sent.context, sheet->contextLine());
    EXPECT_EQ(sent.accessToken, "tok-A");
    EXPECT_EQ(sent.deviceID, deviceID());
    EXPECT_TRUE(sheet->sentOK());
    EXPECT_FALSE(sheet->submitting());
    EXPECT_EQ(sheet->error(), "");

    // Sent is final for this sheet.
    sheet->submit();
    clock.advance(1s);
    EXPECT_EQ(api->bugReports.calls.size(), 1);
}

TEST_F(BugReportSheetControllerTest, AFailureKeepsTheMessageAndTheNextSendClearsTheError)
{
    signIn(QStringLiteral("tok-A"));
    const APIError rejected = APIError::server(500, QStringLiteral("Backend Down"));
    api->bugReports.failNext(rejected);
    const auto sheet = makeSheet(QStringLiteral("it broke"));
    sheet->setLanguageRawValue(QStringLiteral("chinese"));
    sheet->submit();
    clock.advance(1s);
    // The platform's description, not the interface language's message.
    EXPECT_EQ(sheet->error(), rejected.englishMessage());
    EXPECT_EQ(sheet->message(), "it broke");
    EXPECT_FALSE(sheet->sentOK());
    EXPECT_FALSE(sheet->submitting());
    EXPECT_TRUE(sheet->canSend());

    sheet->submit();
    // A new submit clears the previous error at once, before the request completes.
    EXPECT_EQ(sheet->error(), "");
    clock.advance(1s);
    EXPECT_TRUE(sheet->sentOK());
    EXPECT_EQ(api->bugReports.calls.size(), 2);

    // Without a device identifier nothing is sent and the store's description shows.
    store->remove(service, KeychainStore::Account::deviceID);
    // With the device id removed and saves to it failing, no device id can be had, so the sheet
    // stops before calling the API.
    store->failSavesTo(KeychainStore::Account::deviceID);
    const auto other = makeSheet(QStringLiteral("again and again"));
    other->submit();
    clock.advance(1s);
    EXPECT_EQ(other->error(), KeychainError::unexpectedData().description());
    EXPECT_FALSE(other->submitting());
    EXPECT_EQ(api->bugReports.calls.size(), 2);
}

TEST_F(BugReportSheetControllerTest, ClosingWhileSendingLetsTheSendFinishUnseen)
{
    signIn(QStringLiteral("tok-A"));
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails);
        if (fails) {
            api->bugReports.failNext(APIError::server(500, std::nullopt));
        }
        auto sheet = makeSheet(QStringLiteral("closing soon"));
        sheet->submit();
        clock.advance(300ms);
        // The sheet is destroyed 300 ms into the send; the request still completes later without
        // reaching the destroyed sheet.
        sheet.reset();
        clock.advance(2s);
    }
    EXPECT_EQ(api->bugReports.calls.size(), 2);
    // The failure queued for the second round was used up, so the failing request did run.
    EXPECT_FALSE(api->bugReports.failsNext());
}
