/*
 * Runs the referral card's QML view on top of AppStateQmlFixture, which provides the application
 * state, a fake service client, a harness for clicking and typing by objectName, and a clipboard.
 * Here the service answers only when a test calls succeed or fail on a pending request, and settle
 * lets the view catch up afterwards. Each test loads cardScene, answers the first status request,
 * then drives the view and checks the texts, enabled states and visibility it shows.
 */
#include "UI/Fixtures/AppStateQmlFixture.h"

#include <QQuickItem>
#include <QTest>

namespace {

// Places the card in a 520-pixel-wide column under the objectName "card".
const QByteArray cardScene = R"(
import QtQuick
import Quorvane.UI
Item {
    Column {
        width: 520
        ReferralCardView { objectName: "card" }
    }
}
)";

// The referral card on the account tab, over the application state's service client and session.
class QmlReferralCardView : public AppStateQmlFixture
{
protected:
    // Loads the card and answers its first status request with status.
    void loadAnswered(const ReferralStatus &status)
    {
        load(cardScene);
        // Loading the scene must have started exactly one status request.
        ASSERT_EQ(api->referrals.pending(), 1u);
        api->referrals.succeed(status);
        settle();
    }

    void typeIntoCodeField(const QString &keys)
    {
        // Clicking focuses the field so that typed keys go into it.
        harness->click(QStringLiteral("redeemCodeField"));
        harness->type(keys);
        settle();
    }

    // Types code and presses "redeem".
    void redeem(const QString &code)
    {
        typeIntoCodeField(code);
        harness->click(QStringLiteral("redeemButton"));
        settle();
    }

    static ReferralStatus status(std::optional<ServiceTime> payout = std::nullopt)
    {
        // One signup of two, $5, one slot left; the payout time controls whether the payout row is
        // shown.
        return ReferralStatus{QStringLiteral("QV-ADA"), 1, 0, 5, 2, 1, payout};
    }
};

} // namespace

TEST_F(QmlReferralCardView, ShowsLoadingThenTheStatusInTheInterfaceLanguage)
{
    load(cardScene);
    EXPECT_TRUE(shows("referralLoading"));
    EXPECT_EQ(text("referralLoading"), "loading…");
    EXPECT_FALSE(shows("referralProgressRow"));
    // The status request carried the token of the application state's session.
    EXPECT_TRUE(api->accessTokens.contains("ACCESS-0"));

    // With a payout time set, the payout row shows.
    api->referrals.succeed(status(ServiceTime(std::chrono::seconds(1'800'000'000))));
    settle();
    EXPECT_FALSE(shows("referralLoading"));
    EXPECT_EQ(harness->property("referralCodeRow", "value").toString(), "QV-ADA");
    EXPECT_EQ(harness->property("referralProgressRow", "value").toString(),
              "1 of 2 signed up. you'll earn $5 when both join.");
    EXPECT_TRUE(shows("referralPayoutRow"));
    const QString link = text("referralLink");
    EXPECT_TRUE(link.endsWith("/?ref=QV-ADA")) << link.toStdString();
    // The link is built from the application state's website URL.
    EXPECT_TRUE(link.startsWith(state->websiteURL().toString())) << link.toStdString();

    // A language change on the application state reaches the card's labels and lines.
    state->setAppLanguageRaw(QStringLiteral("chinese"));
    EXPECT_EQ(harness->property("referralProgressRow", "label").toString(), "进度");
    EXPECT_EQ(harness->property("referralProgressRow", "value").toString(),
              "1 / 2 已注册。两人都加入后你就得到 $5。");
    EXPECT_EQ(harness->property("inviteSection", "title").toString(), "邀请朋友");
    EXPECT_EQ(text("copyLinkButton"), "复制链接");
    EXPECT_EQ(harness->property("redeemCodeField", "placeholderText").toString(), "输入邀请码");
}

TEST_F(QmlReferralCardView, AFailedFirstLoadShowsItsErrorInPlaceOfLoading)
{
    load(cardScene);
    api->referrals.fail(APIError::offline());
    settle();
    EXPECT_FALSE(shows("referralLoading"));
    EXPECT_FALSE(shows("referralProgressRow"));
    // The error takes the place of the loading text.
    EXPECT_TRUE(shows("referralLoadError"));
    EXPECT_FALSE(text("referralLoadError").isEmpty());
}

TEST_F(QmlReferralCardView, TheCodeFieldUpperCasesAsTypedAndKeepsTheCaret)
{
    loadAnswered(status());
    typeIntoCodeField(QStringLiteral("qv-a"));
    EXPECT_EQ(text("redeemCodeField"), "QV-A");
    EXPECT_TRUE(isEnabled("redeemButton"));

    // Typed in the middle: the caret stays after the new letter.
    QTest::keyClick(harness->window(), Qt::Key_Home);
    QTest::keyClick(harness->window(), Qt::Key_Right);
    harness->type(QStringLiteral("x"));
    settle();
    EXPECT_EQ(text("redeemCodeField"), "QXV-A");
    // Rewriting the text in upper case leaves the caret right after the new letter.
    EXPECT_EQ(harness->property("redeemCodeField", "cursorPosition").toInt(), 2);

    QTest::keyClick(harness->window(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(harness->window(), Qt::Key_Backspace);
    typeIntoCodeField(QStringLiteral(" ab "));
    // Spaces are kept in the field, but the trimmed length of 2 keeps the button disabled.
    EXPECT_EQ(text("redeemCodeField"), " AB ");
    EXPECT_FALSE(isEnabled("redeemButton"));
}

TEST_F(QmlReferralCardView, ARedeemedCodeClearsTheFieldAndReloadsTheStatus)
{
    loadAnswered(status());
    redeem(QStringLiteral("friend1"));
    // Both the field and the button are disabled while the redemption runs.
    EXPECT_FALSE(isEnabled("redeemCodeField"));
    EXPECT_FALSE(isEnabled("redeemButton"));
    EXPECT_EQ(text("redeemButton"), "redeeming…");
    ASSERT_EQ(api->redemptions.pending(), 1u);

    api->redemptions.succeed(ReferralRedeemResponse{true, 250});
    settle();
    EXPECT_EQ(text("redeemCodeField"), "");
    EXPECT_EQ(text("redeemMessage"), "code redeemed. $2 credit applied to your next invoice.");
    EXPECT_TRUE(shows("redeemMessage"));
    // Still redeeming until the status has been loaded again.
    ASSERT_EQ(api->referrals.pending(), 1u);
    EXPECT_EQ(text("redeemButton"), "redeeming…");
    ReferralStatus after = status();
    after.signups = 2;
    // After the reload both signups are in and no slot is left.
    after.slotsRemaining = 0;
    api->referrals.succeed(after);
    settle();
    EXPECT_EQ(text("redeemButton"), "redeem");
    EXPECT_TRUE(isEnabled("redeemCodeField"));
    EXPECT_EQ(harness->property("referralProgressRow", "value").toString(), "all slots used.");
    EXPECT_TRUE(shows("redeemMessage"));

    // The next keystroke clears the line.
    typeIntoCodeField(QStringLiteral("b"));
    EXPECT_FALSE(shows("redeemMessage"));
}

TEST_F(QmlReferralCardView, ARefusedCodeStaysWithTheRefusalUnderIt)
{
    loadAnswered(status());
    redeem(QStringLiteral("qv-bob"));
    api->redemptions.fail(APIError::server(400, QStringLiteral("code_full")));
    settle();
    EXPECT_EQ(text("redeemError"), "that code already has 2 redemptions.");
    // The refused code stays in the field, upper-cased.
    EXPECT_EQ(text("redeemCodeField"), "QV-BOB");
    EXPECT_TRUE(isEnabled("redeemButton"));
}

TEST_F(QmlReferralCardView, CopyingTheLinkSaysCopiedForASecondAndAHalf)
{
    loadAnswered(status());
    harness->click(QStringLiteral("copyLinkButton"));
    ASSERT_EQ(clipboard.texts.size(), 1);
    EXPECT_EQ(clipboard.texts[0], text("referralLink"));
    EXPECT_EQ(text("copyLinkButton"), "copied");
    // The reset comes 1.5 s after the click: still "copied" at 1.4 s, back to "copy link" at 1.6
    // s.
    step(1400ms);
    EXPECT_EQ(text("copyLinkButton"), "copied");
    step(200ms);
    EXPECT_EQ(text("copyLinkButton"), "copy link");
}
