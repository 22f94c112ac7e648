/*
 * Tests the referral card controller against the UI test environment's fake service client,
 * session, identity store, clock and clipboard. Nothing happens on its own: each test signs in
 * through the session, builds a card with makeCard, and advances the fake clock so the fake
 * service answers and the card's timers run. loadedCard bundles those steps for tests that start
 * from a shown status. The tests cover loading and its errors, token changes and sign-out, copying
 * the share link with its timed label, the redeem field and redemption, a card destroyed while
 * work runs, and QML bindings to the card's properties.
 */
#include "UI/Referral/ReferralCardController.h"

#include "Core/API/APIError.h"
#include "UI/Fixtures/UITestEnvironment.h"

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>

using namespace std::chrono_literals;

namespace {

// A status with 1 signup out of 2 uses and a 5-dollar reward, which is why the slots line reads "1
// of 2 signed up. you'll earn $5 when both join."; a slotsRemaining of 0 turns that line into "all
// slots used."
ReferralStatus statusWithCode(const QString &code, qint64 slotsRemaining = 1)
{
    return ReferralStatus{code, 1, 0, 5, 2, slotsRemaining, std::nullopt};
}

class ReferralCardControllerTest : public testing::Test, protected UITestEnvironment
{
protected:
    // Sets the language and website before returning, so texts are English and share links are
    // based on that site. When a token is stored, the load is already running once this returns,
    // which is why the first test sees isLoading right after it.
    std::unique_ptr<ReferralCardController> makeCard()
    {
        auto card = std::make_unique<ReferralCardController>(api, session, identity, clock, clipboard);
        card->setLanguageRawValue(QStringLiteral("english"));
        card->setWebsiteURL(QStringLiteral("https://quorvane.example"));
        return card;
    }
    // A card that has loaded the status of its first token.
    std::unique_ptr<ReferralCardController> loadedCard()
    {
        signIn(QStringLiteral("tok-A"));
        auto card = makeCard();
        // One second is enough for the fake to answer the status request; the default answer
        // carries the code QV-FRIEND that later tests expect.
        clock.advance(1s);
        EXPECT_TRUE(card->hasStatus());
        return card;
    }
};

} // namespace

TEST_F(ReferralCardControllerTest, LoadsTheStatusForTheStoredTokenAndThisDevice)
{
    signIn(QStringLiteral("tok-A"));
    api->referrals.answerWith(statusWithCode(QStringLiteral("QV-A&B")));
    const auto card = makeCard();
    EXPECT_TRUE(card->isLoading());
    EXPECT_TRUE(card->showsLoading());

    clock.advance(1s);
    // Exactly one request, made with the stored token and the identity's device identifier.
    ASSERT_EQ(api->referrals.calls.size(), 1);
    EXPECT_EQ(api->referrals.calls[0].accessToken, "tok-A");
    EXPECT_EQ(api->referrals.calls[0].deviceID, deviceID());
    EXPECT_FALSE(card->isLoading());
    EXPECT_FALSE(card->showsLoading());
    EXPECT_TRUE(card->hasCode());
    EXPECT_EQ(card->code(), "QV-A&B");
    EXPECT_EQ(card->slotsLine(), "1 of 2 signed up. you'll earn $5 when both join.");
    // The & in the code is percent-encoded as %26, so it stays part of the ref value instead of
    // starting a new query parameter.
    EXPECT_EQ(card->shareURL(), "https://quorvane.example/?ref=QV-A%26B");
    // No payout date in the status, so the payout line is empty.
    EXPECT_EQ(card->payoutLine(), "");

    // Fixed texts and derived lines follow the language.
    QSignalSpy texts(card.get(), &ReferralCardController::statusTextsChanged);
    card->setLanguageRawValue(QStringLiteral("chinese"));
    // A language switch emits one change signal, and the slots line and the fixed texts are
    // rebuilt in Chinese.
    EXPECT_EQ(texts.count(), 1);
    EXPECT_EQ(card->slotsLine(), "1 / 2 已注册。两人都加入后你就得到 $5。");
    EXPECT_EQ(card->texts().inviteTitle, "邀请朋友");
}

TEST_F(ReferralCardControllerTest, WithoutATokenNothingIsRequestedAndLoadingShows)
{
    const auto card = makeCard();
    clock.advance(5s);
    EXPECT_TRUE(api->referrals.calls.isEmpty());
    // Not loading, because no request was made, yet the loading placeholder shows because there is
    // neither a status nor an error.
    EXPECT_FALSE(card->isLoading());
    EXPECT_TRUE(card->showsLoading());
    EXPECT_EQ(card->texts().loadingText, "loading…");

    // A store that cannot be read counts as no token; redeeming sends nothing either.
    store->inner().saveString(QStringLiteral("tok-A"), service, KeychainStore::Account::accessToken);
    store->failLoads();
    const auto other = makeCard();
    other->setRedeemCode(QStringLiteral("ABCD"));
    // Even a code of valid length is not sent without a token, and the card never enters the
    // redeeming state.
    other->handleRedeem();
    clock.advance(5s);
    EXPECT_TRUE(api->referrals.calls.isEmpty());
    EXPECT_TRUE(api->redemptions.calls.isEmpty());
    EXPECT_FALSE(other->isRedeeming());
}

TEST_F(ReferralCardControllerTest, AFailedLoadShowsItsErrorOnlyWhileNoStatusIsHeld)
{
    signIn(QStringLiteral("tok-A"));
    const APIError failure = APIError::server(503, QStringLiteral("Maintenance"));
    api->referrals.failNext(failure);
    const auto card = makeCard();
    clock.advance(1s);
    EXPECT_TRUE(card->showsLoadError());
    // The error text is the failure's English user message.
    EXPECT_EQ(card->loadError(), failure.userMessage(AppLanguage::english));

    // A new load clears the error at its start and replaces it with the status.
    signIn(QStringLiteral("tok-A2"));
    // Signing in with a new token starts a new load, which clears the old error at once, before
    // any answer arrives.
    EXPECT_EQ(card->loadError(), "");
    clock.advance(1s);
    EXPECT_TRUE(card->hasStatus());

    // A later failure keeps the status on screen; its text stays in the language it was made in.
    api->referrals.failNext(failure);
    // The failure is used for the next call, so NEWER is never shown and the card keeps the status
    // from the previous load.
    api->referrals.answerWith(statusWithCode(QStringLiteral("NEWER")));
    signIn(QStringLiteral("tok-A3"));
    clock.advance(1s);
    EXPECT_EQ(card->code(), "QV-FRIEND");
    EXPECT_EQ(card->loadError(), failure.userMessage(AppLanguage::english));
    // The error is kept but not shown, because a status is on screen.
    EXPECT_FALSE(card->showsLoadError());
    card->setLanguageRawValue(QStringLiteral("chinese"));
    // The message is not rebuilt on a language change; it stays English.
    EXPECT_EQ(card->loadError(), failure.userMessage(AppLanguage::english));
}

TEST_F(ReferralCardControllerTest, ADeviceIdentifierThatCannotBeMadeFailsTheLoadWithItsDescription)
{
    signIn(QStringLiteral("tok-A"));
    // The device identifier cannot be saved, so it cannot be created for the request.
    store->failSavesTo(KeychainStore::Account::deviceID);
    const auto card = makeCard();
    clock.advance(1s);
    // The load fails before any request is sent.
    EXPECT_TRUE(api->referrals.calls.isEmpty());
    EXPECT_EQ(card->loadError(), KeychainError::unexpectedData().description());
    EXPECT_FALSE(card->isLoading());
}

TEST_F(ReferralCardControllerTest, ANewTokenStartsANewLoadAndTheReplacedLoadsAnswerIsDropped)
{
    // Runs twice: once with a transport that honours cancellation and once with one that still
    // delivers the replaced load's answer. The card must end the same way in both.
    for (const bool transportIgnoresCancellation : {false, true}) {
        SCOPED_TRACE(transportIgnoresCancellation);
        api->answering.honoursCancellation = !transportIgnoresCancellation;
        api->referrals.calls.clear();
        // The answer depends on the token, so a stale answer from the first load would show up as
        // OLD.
        api->referrals.answer = [](const ControlledCall &call) {
            return statusWithCode(call.accessToken == "tok-A" ? QStringLiteral("OLD")
                                                              : QStringLiteral("NEW"));
        };
        signIn(QStringLiteral("tok-A"));
        const auto card = makeCard();
        QSignalSpy errors(card.get(), &ReferralCardController::loadErrorChanged);
        // 400 ms into the first load, which has not answered yet.
        clock.advance(400ms);

        // A refresh of the tokens while the first load runs.
        signIn(QStringLiteral("tok-B"));
        // A zero advance runs what is already due without moving time, so the second request has
        // been made.
        clock.advance(0s);
        ASSERT_EQ(api->referrals.calls.size(), 2);
        EXPECT_EQ(api->referrals.calls[1].accessToken, "tok-B");

        // The first answer (or its cancellation) arrives: nothing changes, the newer load still runs.
        clock.advance(600ms);
        EXPECT_FALSE(card->hasStatus());
        EXPECT_TRUE(card->isLoading());

        // At 1.4 s, one second after the second load began, its answer arrives.
        clock.advance(400ms);
        EXPECT_EQ(card->code(), "NEW");
        EXPECT_FALSE(card->isLoading());
        // Neither the dropped answer nor the cancellation ever shows as a load error.
        EXPECT_EQ(errors.count(), 0);
        // Signing out so the next iteration starts with no token and no status.
        session->clear();
    }
}

TEST_F(ReferralCardControllerTest, SigningOutClearsTheStatusAndTheErrorAndDropsTheLoadInFlight)
{
    // Answers arrive even after cancellation, so the card itself must ignore answers from loads it
    // has dropped.
    api->answering.honoursCancellation = false;
    auto card = loadedCard();
    api->referrals.failNext(APIError::server(500, std::nullopt));
    signIn(QStringLiteral("tok-A2"));
    clock.advance(1s);
    // A failed reload leaves the old status in place along with an error.
    ASSERT_NE(card->loadError(), "");

    // Sign-out clears the status, the error and the share URL at once.
    session->clear();
    EXPECT_FALSE(card->hasStatus());
    EXPECT_EQ(card->loadError(), "");
    EXPECT_EQ(card->shareURL(), "");
    // With nothing held, the loading placeholder shows again.
    EXPECT_TRUE(card->showsLoading());

    // A load running when the session ends leaves nothing behind either.
    signIn(QStringLiteral("tok-B"));
    clock.advance(500ms);
    // The load started at sign-in is halfway through; its answer at 1 s comes after sign-out and
    // changes nothing.
    session->clear();
    EXPECT_FALSE(card->isLoading());
    clock.advance(1s);
    EXPECT_FALSE(card->hasStatus());
    EXPECT_EQ(card->loadError(), "");
}

// The first copy at 0 s schedules its reset for 1.5 s. The second copy at 1 s does not move that
// reset, so the label is back to "copy link" at 1.5 s, only 0.5 s after the second copy. Both
// copies still reach the clipboard.
TEST_F(ReferralCardControllerTest, CopiedShowsFromEachCopyUntilTheFirstCopysResetEndsIt)
{
    const auto card = loadedCard();
    EXPECT_EQ(card->copyLinkLabel(), "copy link");
    card->copyShareLink();
    EXPECT_EQ(clipboard.texts, QStringList{"https://quorvane.example/?ref=QV-FRIEND"});
    EXPECT_TRUE(card->didCopyLink());
    EXPECT_EQ(card->copyLinkLabel(), "copied");

    clock.advance(1s);
    card->copyShareLink();
    clock.advance(500ms);
    EXPECT_FALSE(card->didCopyLink());
    EXPECT_EQ(card->copyLinkLabel(), "copy link");
    EXPECT_EQ(clipboard.texts.size(), 2);
}

TEST_F(ReferralCardControllerTest, CopyDoesNothingWithoutALink)
{
    // An empty-string code counts as having a code, but the presenter gives no share link for it,
    // so copying writes nothing.
    api->referrals.answerWith(statusWithCode(QString()));
    const auto card = loadedCard();
    EXPECT_TRUE(card->hasCode());
    card->copyShareLink();
    EXPECT_TRUE(clipboard.texts.isEmpty());
    EXPECT_FALSE(card->didCopyLink());
}

TEST_F(ReferralCardControllerTest, TheCodeFieldUpperCasesAsTypedAndClearsTheLines)
{
    const auto card = loadedCard();
    // A 400 refusal with invalid_code maps to the card's own text.
    api->redemptions.failNext(APIError::server(400, QStringLiteral("invalid_code")));
    card->setRedeemCode(QStringLiteral("abcd"));
    card->handleRedeem();
    clock.advance(1s);
    ASSERT_EQ(card->redeemError(), "that code isn't valid.");

    QSignalSpy written(card.get(), &ReferralCardController::redeemCodeChanged);
    // Typing upper-cases the stored code and clears the earlier error.
    card->setRedeemCode(QStringLiteral("ABCDe"));
    EXPECT_EQ(card->redeemCode(), "ABCDE");
    EXPECT_EQ(card->redeemError(), "");
    // The field showing lower case of the stored text is told to take the upper-cased text back.
    card->setRedeemCode(QStringLiteral("abcde"));
    EXPECT_EQ(written.count(), 2);
    // Identical text emits nothing, and the count stays at 2.
    card->setRedeemCode(QStringLiteral("ABCDE"));
    EXPECT_EQ(written.count(), 2);

    struct Case
    {
        QString typed;
        bool enabled;
    };
    // Length is checked after trimming: " ab " has 2 characters, "  abc  " has 3, 17 letters is
    // too long, and four emoji count as 4.
    const Case cases[] = {
        {" ab ", false}, {"abcd", true}, {"  abc  ", false}, {"abcdefghijklmnopq", false}, {"😀😀😀😀", true}};
    for (const Case &c : cases) {
        card->setRedeemCode(c.typed);
        EXPECT_EQ(card->canRedeem(), c.enabled) << c.typed.toStdString();
    }
}

TEST_F(ReferralCardControllerTest, ARedemptionAnnouncesTheCreditClearsTheFieldAndReloads)
{
    const auto card = loadedCard();
    // 250 cents of credit.
    api->redemptions.answerWith(ReferralRedeemResponse{true, 250});
    // The reload after redemption reports no slots left, so its effect is visible.
    api->referrals.answerWith(statusWithCode(QStringLiteral("QV-FRIEND"), 0));
    card->setRedeemCode(QStringLiteral("  friend-1 "));
    card->handleRedeem();
    EXPECT_TRUE(card->isRedeeming());
    // A redemption in progress disables a second one.
    EXPECT_FALSE(card->canRedeem());
    EXPECT_EQ(card->redeemButtonLabel(), "redeeming…");

    clock.advance(1s);
    ASSERT_EQ(api->redemptions.calls.size(), 1);
    // Sent trimmed and upper-cased.
    EXPECT_EQ(api->redemptions.calls[0].text, "FRIEND-1");
    EXPECT_EQ(api->redemptions.calls[0].accessToken, "tok-A");
    EXPECT_EQ(api->redemptions.calls[0].deviceID, deviceID());
    // 250 cents is shown as $2, rounded toward zero.
    EXPECT_EQ(card->redeemMessage(), "code redeemed. $2 credit applied to your next invoice.");
    EXPECT_EQ(card->redeemCode(), "");
    // Busy until the follow-up load has ended.
    EXPECT_EQ(api->referrals.calls.size(), 2);
    EXPECT_TRUE(card->isRedeeming());

    clock.advance(1s);
    EXPECT_FALSE(card->isRedeeming());
    // The reload's 0 remaining slots give the "all slots used." line.
    EXPECT_EQ(card->slotsLine(), "all slots used.");
    EXPECT_EQ(card->redeemMessage(), "code redeemed. $2 credit applied to your next invoice.");
    EXPECT_EQ(card->redeemButtonLabel(), "redeem");

    // The line stays until the user types again.
    card->setRedeemCode(QStringLiteral("x"));
    EXPECT_EQ(card->redeemMessage(), "");
}

TEST_F(ReferralCardControllerTest, ARefusalKeepsTheCodeAndNothingIsReloaded)
{
    const auto card = loadedCard();
    card->setLanguageRawValue(QStringLiteral("chinese"));
    api->redemptions.failNext(APIError::server(400, QStringLiteral("code_full")));
    card->setRedeemCode(QStringLiteral("FULL-CODE"));
    // The second press comes while the first redemption runs and is ignored, so only one call is
    // made.
    card->handleRedeem();
    card->handleRedeem();
    clock.advance(2s);
    EXPECT_EQ(api->redemptions.calls.size(), 1);
    EXPECT_EQ(card->redeemError(), "该邀请码已被使用 2 次。");
    EXPECT_EQ(card->redeemCode(), "FULL-CODE");
    EXPECT_FALSE(card->isRedeeming());
    // A refusal does not reload the status.
    EXPECT_EQ(api->referrals.calls.size(), 1);

    // Without a device identifier the redemption fails with the store's description.
    store->remove(service, KeychainStore::Account::deviceID);
    store->failSavesTo(KeychainStore::Account::deviceID);
    card->handleRedeem();
    clock.advance(1s);
    EXPECT_EQ(card->redeemError(), KeychainError::unexpectedData().description());
    EXPECT_FALSE(card->isRedeeming());
}

TEST_F(ReferralCardControllerTest, ACardClosedWhileWorkRunsIsNotTouchedAfterwards)
{
    auto card = loadedCard();
    card->setRedeemCode(QStringLiteral("ABCD"));
    // A redemption, the copy label's reset timer and a new load are all outstanding when the card
    // is destroyed at 300 ms.
    card->handleRedeem();
    card->copyShareLink();
    signIn(QStringLiteral("tok-B"));
    clock.advance(300ms);
    card.reset();
    clock.advance(3s);
    // The redemption request was sent once and is not repeated after the card is gone.
    EXPECT_EQ(api->redemptions.calls.size(), 1);
    // No timer is left pending after the card is destroyed.
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST_F(ReferralCardControllerTest, BindingsFollowEveryValueTheyShow)
{
    const auto card = loadedCard();
    QQmlEngine engine;
    // Exposes the card to QML under the name card.
    engine.rootContext()->setContextProperty(QStringLiteral("card"), card.get());
    QQmlComponent component(&engine);
    // The joined string is a binding, so it is re-evaluated whenever any property it reads signals
    // a change.
    component.setData(R"(import QtQml
        QtObject {
            property string shown: [card.slotsLine, card.texts.inviteTitle, card.copyLinkLabel, card.redeemButtonLabel,
                                    card.canRedeem, card.shareURL].join("|")
        })",
                      QUrl());
    const std::unique_ptr<QObject> view(component.create());
    ASSERT_TRUE(view) << component.errorString().toStdString();
    const auto shown = [&] { return view->property("shown").toString(); };
    // canRedeem is false because the code field is still empty.
    EXPECT_EQ(shown(),
              "1 of 2 signed up. you'll earn $5 when both join.|invite friends|copy link|redeem|false|"
              "https://quorvane.example/?ref=QV-FRIEND");

    card->setLanguageRawValue(QStringLiteral("chinese"));
    card->setWebsiteURL(QStringLiteral("https://example.org"));
    card->copyShareLink();
    // Lower-case input of four letters is upper-cased and enables redemption.
    card->setRedeemCode(QStringLiteral("abcd"));
    EXPECT_EQ(shown(), "1 / 2 已注册。两人都加入后你就得到 "
                       "$5。|邀请朋友|已复制|兑换|true|https://example.org/?ref=QV-FRIEND");
    // Starting a redemption switches the button label and disables redeeming.
    card->handleRedeem();
    EXPECT_EQ(shown(), "1 / 2 已注册。两人都加入后你就得到 "
                       "$5。|邀请朋友|已复制|兑换中…|false|https://example.org/?ref=QV-FRIEND");
}
