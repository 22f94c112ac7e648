/*
 * Builds the referral-card and bug-report controllers from the application state's services,
 * parents each to the view that asked for it, and keeps its language tied to the state's. The
 * QML-facing methods fetch the engine's current state and return null without one. The static
 * makers do the building for callers that already hold a state.
 */
#include "UI/Shared/SupportControllers.h"

#include "App/AppState.h"
#include "UI/Shared/ViewServices.h"

#include <QQmlEngine>

namespace {

// Keeps the controller's language on the state's; the connection ends with the controller.
template <typename Controller>
Controller *adopted(AppState &state, Controller *controller)
{
    // C++ ownership keeps the QML engine from deleting a controller it received from an invokable;
    // the view it is parented to ends it instead.
    QQmlEngine::setObjectOwnership(controller, QQmlEngine::CppOwnership);
    const auto follow = [&state, controller] {
        controller->setLanguageRawValue(AppLanguages::rawValue(state.resolvedLanguage()));
    };
    // Applied once now, so the controller starts in the current language rather than waiting for
    // the next change.
    follow();
    QObject::connect(&state, &AppState::languageChanged, controller, follow);
    return controller;
}

} // namespace

SupportControllers::SupportControllers(QObject *parent) : QObject(parent) {}

ReferralCardController *SupportControllers::referralCard(QObject *view) const
{
    AppState *state = ViewServices::appState();
    return state ? makeReferralCard(*state, view) : nullptr;
}

BugReportSheetController *SupportControllers::bugReportSheet(QObject *view) const
{
    AppState *state = ViewServices::appState();
    return state ? makeBugReportSheet(*state, view) : nullptr;
}

ReferralCardController *SupportControllers::makeReferralCard(AppState &state, QObject *view)
{
    const AppEnvironment &env = state.env();
    auto *card = new ReferralCardController(env.api(), env.session(), env.identity(), state.clock(),
                                            Clipboard::current(), view);
    card->setWebsiteURL(state.websiteURL().toString());
    return adopted(state, card);
}

BugReportSheetController *SupportControllers::makeBugReportSheet(AppState &state, QObject *view)
{
    const AppEnvironment &env = state.env();
    return adopted(state, new BugReportSheetController(env.api(), env.session(), env.identity(), view));
}
