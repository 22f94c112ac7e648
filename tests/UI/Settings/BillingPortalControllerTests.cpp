/*
 * Tests BillingPortalController with a fake fetch that counts requests, waits one virtual second,
 * and then returns answer or throws PortalRefused, so each press completes only when the test
 * advances the clock. The controller opens the returned address through FakeUrlOpener only when it
 * is https. It reports failures in billingError, in the language the getter returns when the
 * failure arrives.
 */
#include "UI/Settings/BillingPortalController.h"

#include "Core/Concurrency/ErrorBase.h"
#include "Core/Concurrency/Sleep.h"
#include "UI/Fixtures/ViewFakes.h"
#include "support/VirtualClock.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class PortalRefused final : public ErrorBase
{
public:
    QString description() const override { return QStringLiteral("Sign In First"); }
};

class BillingPortalControllerTest : public ::testing::Test
{
protected:
    // The request takes one virtual second, then answers with answer or throws.
    QCoro::Task<QUrl> fetch()
    {
        ++requests;
        co_await sleepFor(clock, 1s, {});
        if (fail) {
            throw PortalRefused();
        }
        co_return QUrl(answer);
    }

    VirtualClock clock;
    FakeUrlOpener opener;
    int requests = 0;
    bool fail = false;
    QString answer = QStringLiteral("https://billing.example/session/1");
    AppLanguage language = AppLanguage::english;
    // Declared after every member it captures or refers to, so the clock, opener and flags exist
    // before the controller is built.
    BillingPortalController controller{[this] { return fetch(); }, [this] { return language; }, opener};
};

TEST_F(BillingPortalControllerTest, DoublePressMakesOneRequestAndOpensTheSecureAddress)
{
    controller.handleOpenBillingPortal();
    controller.handleOpenBillingPortal();
    EXPECT_TRUE(controller.isOpeningBilling());
    clock.advance(500ms);
    // Still inside the first request's second, so this press is ignored too and requests stays at
    // 1.
    controller.handleOpenBillingPortal();
    EXPECT_EQ(requests, 1);
    clock.advance(500ms);
    EXPECT_FALSE(controller.isOpeningBilling());
    EXPECT_EQ(opener.opened, QList<QUrl>{QUrl(answer)});
    EXPECT_EQ(controller.billingError(), QString());
}

TEST_F(BillingPortalControllerTest, FailureShowsTheErrorLineInEitherLanguageAndAllowsAnotherPress)
{
    fail = true;
    controller.handleOpenBillingPortal();
    clock.advance(1s);
    // In English the whole line is lower-cased, including the error's own description; in Chinese
    // below, the description keeps its case.
    EXPECT_EQ(controller.billingError(), "couldn't open the billing portal — sign in first");
    EXPECT_FALSE(controller.isOpeningBilling());

    language = AppLanguage::chinese;
    controller.handleOpenBillingPortal();
    EXPECT_EQ(controller.billingError(), QString()) << "a new press clears the old error";
    clock.advance(1s);
    EXPECT_EQ(controller.billingError(), "无法打开账单门户：Sign In First");
    EXPECT_EQ(requests, 2);
    EXPECT_TRUE(opener.opened.isEmpty());
}

TEST_F(BillingPortalControllerTest, AnAddressThatIsNotHttpsIsNeverOpened)
{
    for (const char *address : {"http://billing.example/session", "file:///etc/passwd", "javascript:alert(1)",
                                "https:///no-host", ""}) {
        answer = QString::fromLatin1(address);
        controller.handleOpenBillingPortal();
        clock.advance(1s);
        EXPECT_EQ(controller.billingError(), "couldn't open the billing portal — the address is not https")
            << address;
        EXPECT_FALSE(controller.isOpeningBilling());
    }
    EXPECT_TRUE(opener.opened.isEmpty());
    // The scheme check ignores case, so an upper-case HTTPS address is opened.
    answer = QStringLiteral("HTTPS://billing.example/x");
    controller.handleOpenBillingPortal();
    clock.advance(1s);
    EXPECT_EQ(opener.opened.size(), 1);
}

} // namespace
