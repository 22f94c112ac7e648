// The referral card and the bug-report sheet in each of their states, over the scene application state.

#include "SceneAppState.h"
#include "SceneRegistry.h"

#include "Core/API/APIError.h"
#include "support/QmlHarness.h"

#include <QQuickItem>

#include <functional>

namespace {

// What a scene does to the view's controller once the window shows, with the service in its hands.
using Drive = std::function<void(SceneAppState &scene, QObject &controller)>;

// A setup that, once shown, hands the controller of the item named view (read from its property named
// controllerProperty) to drive.
std::function<void(const SceneContext &, bool)> driving(const char *view, const char *controllerProperty,
                                                        Drive drive)
{
    // Works only once the window shows, since the controller is read from the live item.
    return [view, controllerProperty, drive](const SceneContext &context, bool shown) {
        if (!shown) {
            return;
        }
        SceneAppState &scene = *context.app;
        // Settles first, so requests the view sent on loading are pending before drive answers or
        // fails them.
        scene.settle();
        QQuickItem *item = findItem(context.root, QLatin1String(view));
        // If the item or its controller is not found, drive is skipped but the closing settle
        // still runs.
        QObject *controller = item ? item->property(controllerProperty).value<QObject *>() : nullptr;
        if (controller && drive) {
            drive(scene, *controller);
        }
        scene.settle();
    };
}

// The second field is 2 minus slotsRemaining: the default of 1 gives 1, and 0 gives 2, beside the
// fixed 2 passed later.
ReferralStatus referralStatus(bool paidOut, qint64 slotsRemaining = 1)
{
    std::optional<ServiceTime> payout;
    if (paidOut) {
        // A fixed instant, so every capture of a paid-out status shows the same payout.
        payout = ServiceTime(std::chrono::seconds(1'780'000'000));
    }
    return ReferralStatus{QStringLiteral("QV-ADA7K2"), 2 - slotsRemaining, 0, 5, 2, slotsRemaining, payout};
}

void answerStatus(SceneAppState &scene, const ReferralStatus &status)
{
    // Answers every pending referrals request with the same status, then settles so the card shows
    // it.
    scene.api().referrals.succeedAll(status);
    scene.settle();
}

// Loaded, then a friend's code sent and not yet answered.
void startRedeeming(SceneAppState &scene, QObject &card)
{
    // The card gets its status first, so the redemption starts from the loaded state.
    answerStatus(scene, referralStatus(false));
    card.setProperty("redeemCode", QStringLiteral("qv-friend1"));
    // The call goes through Qt's meta-object system by name, so handleRedeem must be invokable on
    // the controller.
    QMetaObject::invokeMethod(&card, "handleRedeem");
    // The settle sends the redemption request, which is left unanswered here.
    scene.settle();
}

// The redemption refused with the service's 400 answer carrying code.
Drive refusedWith(const QString &code, int status = 400)
{
    // The failure is not settled here; the settle that driving runs after drive lets the card show
    // it.
    return [code, status](SceneAppState &scene, QObject &card) {
        startRedeeming(scene, card);
        scene.api().redemptions.failAll(APIError::server(status, code));
    };
}

void redeemed(SceneAppState &scene, QObject &card)
{
    startRedeeming(scene, card);
    // After the redemption succeeds, referrals are answered again with no slots left, so the card
    // shows the count after it.
    scene.api().redemptions.succeedAll(ReferralRedeemResponse{true, 500});
    scene.settle();
    answerStatus(scene, referralStatus(false, 0));
}

Scene referralScene(const char *name, Drive drive)
{
    // The referral card's controller is read from its controller property.
    return {
        name, "ReferralCardScene.qml", {568, 620}, driving("referralCard", "controller", std::move(drive))};
}

// An empty drive leaves the first status request unanswered, so the card stays loading.
const SceneRegistration referralLoading{referralScene("referral-loading", {})};
const SceneRegistration referralLoaded{referralScene(
    "referral-loaded", [](SceneAppState &scene, QObject &) { answerStatus(scene, referralStatus(true)); })};
const SceneRegistration referralFailed{referralScene("referral-failed", [](SceneAppState &scene, QObject &) {
    scene.api().referrals.failAll(APIError::offline());
})};
const SceneRegistration referralRedeeming{referralScene("referral-redeeming", startRedeeming)};
const SceneRegistration referralRedeemed{referralScene("referral-redeemed", redeemed)};
const SceneRegistration referralInvalidCode{
    referralScene("referral-invalid-code", refusedWith("invalid_code"))};
const SceneRegistration referralCodeFull{referralScene("referral-code-full", refusedWith("code_full"))};
const SceneRegistration referralSelfReferral{
    referralScene("referral-self-referral", refusedWith("self_referral"))};
const SceneRegistration referralAlreadyRedeemed{
    referralScene("referral-already-redeemed", refusedWith("already_redeemed"))};
const SceneRegistration referralAlreadyReferred{
    referralScene("referral-already-referred", refusedWith("already_referred"))};
// A 409 with a code outside the named refusals, for the card's fallback wording.
const SceneRegistration referralOtherRefusal{
    referralScene("referral-other-refusal", refusedWith("conflict", 409))};

// The sheet with a report typed, then as far as sent when send is set.
Drive bugReport(const std::function<void(ControlledAPIClient &)> &answer = {}, bool send = true)
{
    return [answer, send](SceneAppState &scene, QObject &sheet) {
        sheet.setProperty("message",
                          QStringLiteral("the tunnel drops every time my laptop wakes from sleep and the "
                                         "button stays on \"connecting\" until I quit."));
        // The editing scenes stop once the text is typed, with no submit.
        if (!send) {
            return;
        }
        QMetaObject::invokeMethod(&sheet, "submit");
        scene.settle();
        // Without an answer the report stays pending, which is the sending scene.
        if (answer) {
            answer(scene.api());
        }
    };
}

Scene bugReportScene(const char *name, QSize size, Drive drive)
{
    // The sheet is read from the sheet property of the item named bugReportCard.
    return {name, "BugReportScene.qml", size, driving("bugReportCard", "sheet", std::move(drive))};
}

const SceneRegistration bugReportEditing{
    bugReportScene("bug-report-editing", {760, 600}, bugReport({}, false))};
// The same typed state as editing, at 420 wide to capture the narrow layout.
const SceneRegistration bugReportNarrow{
    bugReportScene("bug-report-narrow", {420, 600}, bugReport({}, false))};
const SceneRegistration bugReportSending{bugReportScene("bug-report-sending", {760, 600}, bugReport())};
const SceneRegistration bugReportSent{
    bugReportScene("bug-report-sent", {760, 600}, bugReport([](auto &api) {
                       api.bugReports.succeedAll(BugReportResponse{true, "R1"});
                   }))};
const SceneRegistration bugReportError{
    bugReportScene("bug-report-error", {760, 600},
                   bugReport([](auto &api) { api.bugReports.failAll(APIError::timeout()); }))};

} // namespace
