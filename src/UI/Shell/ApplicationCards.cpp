/*
 * Backs the window's overlay cards: button handlers act on the application state when there is one
 * and do nothing without it, and the quit buttons also answer through the shell. The texts follow
 * the state's language-change signal; with no state they use the system language and never change.
 */
#include "UI/Shell/ApplicationCards.h"

#include "App/AppState.h"
#include "UI/Shared/ViewServices.h"
#include "UI/Shell/ApplicationShell.h"

// Takes whatever state the engine holds at creation; a state handed over later is not picked up by
// these cards.
ApplicationCards::ApplicationCards(QObject *parent)
    : ApplicationCards(ViewServices::appState(), nullptr, parent)
{}

ApplicationCards::ApplicationCards(AppState *state, ApplicationShell *shell, QObject *parent)
    : QObject(parent), m_state(state), m_shell(shell)
{
    if (state) {
        connect(state, &AppState::languageChanged, this, &ApplicationCards::textsChanged);
    }
}

ShellTexts ApplicationCards::texts() const
{
    return ShellTexts::in(ViewServices::languageOf(m_state));
}

FirstRunOnboardingContent ApplicationCards::onboardingContent(const QString &language)
{
    return firstRunOnboardingContent(AppLanguages::fromSetting(language));
}

SystemExtensionApprovalContent ApplicationCards::approvalContent(const QString &language)
{
    return systemExtensionApprovalContent(AppLanguages::fromSetting(language));
}

// Resolved at each call, so a shell set after the cards were made is still the one used.
ApplicationShell &ApplicationCards::shell() const
{
    return m_shell ? *m_shell : ApplicationShell::current();
}

void ApplicationCards::startSetup()
{
    if (m_state) {
        m_state->setHasOnboarded(true);
        m_state->startConnect();
    }
}

void ApplicationCards::chooseServer()
{
    if (m_state) {
        m_state->setHasOnboarded(true);
        m_state->setActiveDashboardModal(DashboardModal::servers);
    }
}

void ApplicationCards::skipSetup()
{
    if (m_state) {
        m_state->setHasOnboarded(true);
    }
}

void ApplicationCards::openSystemExtensionSettings()
{
    if (m_state) {
        m_state->openSystemExtensionSettings();
    }
}

void ApplicationCards::disconnectAndQuit()
{
    if (m_state) {
        m_state->startDisconnectAndQuit();
    }
}

void ApplicationCards::keepRunningInBackground()
{
    declineQuit();
    shell().keepRunningInBackground();
}

void ApplicationCards::cancelQuit()
{
    declineQuit();
}

void ApplicationCards::declineQuit()
{
    // Clears the card's pending flag, then answers the held quit with no; the shell's answer is
    // sent even when there is no state.
    if (m_state) {
        m_state->setPendingTerminationConfirmation(false);
    }
    shell().replyToTermination(false);
}

void ApplicationCards::downloadLatest()
{
    if (m_state) {
        m_state->openWebsitePage(QStringLiteral("download"));
    }
}

void ApplicationCards::quit()
{
    shell().requestQuit();
}
