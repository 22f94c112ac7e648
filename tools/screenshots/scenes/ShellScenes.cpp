// The sign-in screen in its four states and the five application cards, over a fresh application state.

#include "SceneRegistry.h"

#include "App/AppState.h"
#include "Core/API/APIError.h"
#include "SceneAppState.h"

#include <QQuickItem>

namespace {

// Window sizes of the scenes: each sign-in state is captured at 520 by 720 and each application
// card at 600 by 760.
constexpr QSize signInSize(520, 720);
constexpr QSize cardSize(600, 760);

// Looks up both inputs by object name anywhere under the scene's root, so the loaded QML must hold
// items named emailField and passwordField.
void fillFields(const SceneContext &context)
{
    const auto field = [&](const char *name) {
        return context.root->findChild<QQuickItem *>(QLatin1String(name));
    };
    field("emailField")->setProperty("text", QStringLiteral("ada@example.com"));
    field("passwordField")->setProperty("text", QStringLiteral("correct horse"));
}

// Acts only before the window shows, so the typed text is already there for the first frame.
void filled(const SceneContext &context, bool shown)
{
    if (!shown) {
        fillFields(context);
    }
}

// A sign-in under way for longer than the picture takes.
void signingIn(const SceneContext &context, bool shown)
{
    // Everything is set up before showing; once shown, the sign-in is left as it stands.
    if (shown) {
        return;
    }
    fillFields(context);
    // Clears the login answer before the sign-in starts, so the request it sends gets no reply
    // while the picture is taken.
    context.app->api().logins.answer = nullptr;
    context.app->state().startLogin(QStringLiteral("ada@example.com"), QStringLiteral("correct horse"));
}

void refused(const SceneContext &context, bool shown)
{
    if (!shown) {
        fillFields(context);
        context.app->api().logins.answer = nullptr;
        context.app->state().startLogin(QStringLiteral("ada@example.com"), QStringLiteral("wrong"));
        // The first settle lets the login request go out before failAll refuses it; the second
        // lets the state and the view take in the refusal.
        context.app->settle();
        context.app->api().logins.failAll(APIError::unauthorized());
        context.app->settle();
    }
}

// Builds one setup per card; the captured pointer is a string literal, so it outlives the lambda.
std::function<void(const SceneContext &, bool)> showCard(const char *card)
{
    return [card](const SceneContext &context, bool shown) {
        if (!shown) {
            // The cards show over the dashboard: they come only once somebody is signed in.
            context.app->loadDashboard();
            // The storage message is set for every card, whichever one is then picked by the card
            // property.
            context.root->setProperty(
                "storageMessage",
                QStringLiteral("secrets.dat: authentication tag mismatch (file changed or key "
                               "differs)"));
            context.root->setProperty("card", QLatin1String(card));
        }
    };
}

// With no setup given, the scene shows the fresh application state as it loads.
Scene appStateScene(const char *name, const char *qml, QSize size,
                    std::function<void(const SceneContext &, bool)> setup = {})
{
    return {QLatin1String(name), QLatin1String(qml), size, std::move(setup)};
}

// Each registration is made during static initialisation, so the scenes are listed before main
// runs.
const SceneRegistration signIn{appStateScene("sign-in", "SignInScene.qml", signInSize)};
const SceneRegistration signInFilled{appStateScene("sign-in-filled", "SignInScene.qml", signInSize, filled)};
const SceneRegistration signInBusy{
    appStateScene("sign-in-signing-in", "SignInScene.qml", signInSize, signingIn)};
const SceneRegistration signInError{appStateScene("sign-in-error", "SignInScene.qml", signInSize, refused)};
const SceneRegistration onboardingCard{
    appStateScene("card-onboarding", "ApplicationCardScene.qml", cardSize, showCard("onboarding"))};
const SceneRegistration approvalCard{
    appStateScene("card-approval", "ApplicationCardScene.qml", cardSize, showCard("approval"))};
const SceneRegistration quitCard{
    appStateScene("card-quit", "ApplicationCardScene.qml", cardSize, showCard("quit"))};
const SceneRegistration upgradeCard{
    appStateScene("card-upgrade", "ApplicationCardScene.qml", cardSize, showCard("upgrade"))};
const SceneRegistration storageCard{
    appStateScene("card-storage", "ApplicationCardScene.qml", cardSize, showCard("storage"))};

} // namespace
