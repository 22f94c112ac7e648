/*
 * Keeps the root view's pop-up flags in step with the application state. State signals are
 * forwarded as this object's change signals, and showsOnboarding and showsSettings are worked out
 * from the state on each read. Only the approval flag is stored: a connection-state change raises
 * it, and the card's close or retry lowers it.
 */
#include "UI/Shell/RootViewController.h"

#include "App/AppState.h"
#include "UI/Shared/ViewServices.h"

// With no shared state, no signal is connected and every flag reads false.
RootViewController::RootViewController(QObject *parent) : RootViewController(ViewServices::appState(), parent)
{}

RootViewController::RootViewController(AppState *state, QObject *parent) : QObject(parent), m_state(state)
{
    if (!state) {
        return;
    }
    connect(state, &AppState::isLoggedInChanged, this, &RootViewController::showsOnboardingChanged);
    connect(state, &AppState::hasOnboardedChanged, this, &RootViewController::showsOnboardingChanged);
    connect(state, &AppState::activeDashboardModalChanged, this, &RootViewController::showsSettingsChanged);
    // The setting is pushed to the system as soon as it changes; the QPointer check covers a state
    // already destroyed.
    connect(state, &AppState::launchAtLoginChanged, this, [this] {
        if (m_state) {
            m_state->syncLaunchAtLogin();
        }
    });
    connect(state, &AppState::connectionStateChanged, this, &RootViewController::onConnectionStateChanged);
}

bool RootViewController::showsOnboarding() const
{
    return m_state && m_state->isLoggedIn() && !m_state->hasOnboarded();
}

bool RootViewController::showsSettings() const
{
    return m_state && m_state->activeDashboardModal() == DashboardModal::settings;
}

void RootViewController::startUp()
{
    if (m_state) {
        m_state->syncLaunchAtLogin();
        m_state->startLaunchAutoConnect();
    }
}

void RootViewController::closeSettings()
{
    if (m_state) {
        m_state->clearDashboardModal(DashboardModals::rawValue(DashboardModal::settings));
    }
}

void RootViewController::closeSystemExtensionApproval()
{
    setShowSystemExtensionApproval(false);
}

void RootViewController::retrySystemExtensionApproval()
{
    // Hiding the card first makes a second failed approval a change from false to true, so the
    // signal fires and the card comes back.
    setShowSystemExtensionApproval(false);
    if (m_state) {
        m_state->startConnect();
    }
}

void RootViewController::setShowSystemExtensionApproval(bool value)
{
    if (m_showSystemExtensionApproval != value) {
        m_showSystemExtensionApproval = value;
        emit showSystemExtensionApprovalChanged();
    }
}

void RootViewController::onConnectionStateChanged()
{
    // Only a connect that ended waiting for the approval raises the card; nothing here lowers it.
    if (m_state->connectionState().failedAwaitingApproval()) {
        setShowSystemExtensionApproval(true);
    }
}
