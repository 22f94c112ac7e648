/*
 * Backs the settings screen in QML. It holds the application state through a guarded pointer and
 * builds the account and billing sub-controllers from services taken from that state. It exposes
 * read-only properties derived through SettingsPresenter and SettingsTexts. Every property shares
 * the single changed signal, which fires on any relevant state or sub-controller change, so QML
 * re-reads them all together. The choose methods write to the state, and the state's own signals
 * then raise changed.
 */
#include "UI/Settings/SettingsViewController.h"

#include "App/AppState.h"
#include "Platform/SystemInfo.h"
#include "UI/Diagnostics/AppStateDiagnostics.h"
#include "UI/Settings/SettingsPresenter.h"
#include "UI/Settings/SettingsTab.h"
#include "UI/Shared/ViewServices.h"

#include <QVariantMap>

namespace {

// Takes a guarded pointer, so if the state is gone by the time the task runs, signing out does
// nothing.
QCoro::Task<void> signOut(QPointer<AppState> state)
{
    if (state) {
        auto logout = state->performLogout(true);
        co_await logout;
    }
}

QCoro::Task<QUrl> billingPortal(QPointer<AppState> state)
{
    // A vanished state becomes a not-authenticated billing error, so the caller sees a failure
    // rather than an empty URL.
    if (!state) {
        throw AppState::BillingError::notAuthenticated();
    }
    // The session generation is read when the fetch starts, which ties the request to the session
    // of that moment.
    auto fetch = state->fetchBillingPortalURL(false, state->sessionGeneration());
    QUrl url = co_await fetch;
    co_return url;
}

// Without a state, default-constructed services are handed to the account controller.
SettingsAccountController::Services accountServices(AppState *state)
{
    if (!state) {
        return {};
    }
    // The sign-out lambda captures a QPointer rather than the raw pointer, so it stays harmless if
    // the state is destroyed while the screen lives.
    return {state->env().identity(), [state = QPointer<AppState>(state)] { return signOut(state); },
            diagnosticsInputOf(state), ViewServices::language()};
}

BillingPortalController::Fetch billingFetch(AppState *state)
{
    if (!state) {
        return {};
    }
    return [state = QPointer<AppState>(state)] { return billingPortal(state); };
}

// One radio option map; a missing subtitle becomes an empty string, so QML always finds all three
// keys.
QVariantMap option(const QString &value, const QString &title, const std::optional<QString> &subtitle)
{
    return {{QStringLiteral("value"), value},
            {QStringLiteral("title"), title},
            {QStringLiteral("subtitle"), subtitle.value_or(QString())}};
}

} // namespace

// m_state is declared before m_account and m_billing, so it is already set when their services are
// built from it here.
SettingsViewController::SettingsViewController(QObject *parent)
    : QObject(parent), m_state(ViewServices::appState()),
      m_account(accountServices(m_state), ViewServices::clock(), SaveDialog::current(), this),
      m_billing(billingFetch(m_state), ViewServices::language(), UrlOpener::current(), this)
{
    // The row titles read these sub-controller flags, so each flag change must also raise changed.
    connect(&m_account, &SettingsAccountController::resetConfirmChanged, this,
            &SettingsViewController::changed);
    connect(&m_account, &SettingsAccountController::logoutConfirmChanged, this,
            &SettingsViewController::changed);
    connect(&m_billing, &BillingPortalController::isOpeningBillingChanged, this,
            &SettingsViewController::changed);
    // With no state, only the sub-controller signals are wired, and the state-derived properties
    // show their fallbacks.
    if (!m_state) {
        return;
    }
    // Forwards every state signal that some property reads; a property that starts reading another
    // state value needs its signal added here.
    for (const auto signal : {&AppState::languageChanged, &AppState::appLanguageRawChanged,
                              &AppState::protocolModeRawChanged, &AppState::subscriptionChanged,
                              &AppState::userEmailChanged, &AppState::launchAtLoginPathRefusedChanged}) {
        connect(m_state, signal, this, &SettingsViewController::changed);
    }
}

AppLanguage SettingsViewController::language() const
{
    return ViewServices::languageOf(m_state);
}

SettingsTexts SettingsViewController::texts() const
{
    return SettingsTexts::in(language());
}

QVariantList SettingsViewController::tabItems() const
{
    QVariantList items;
    for (const SettingsTab tab : SettingsTabs::barOrder) {
        items.append(QVariantMap{{QStringLiteral("value"), SettingsTabs::rawValue(tab)},
                                 {QStringLiteral("label"), SettingsTabs::label(tab, language())},
                                 {QStringLiteral("icon"), SettingsTabs::icon(tab)}});
    }
    return items;
}

QVariantList SettingsViewController::languageOptions() const
{
    QVariantList options;
    // Options follow AppLanguages::allCases order, and all of them are worded in the current
    // language rather than each in its own.
    for (const AppLanguage choice : AppLanguages::allCases) {
        options.append(option(AppLanguages::rawValue(choice), AppLanguages::title(choice, language()),
                              AppLanguages::subtitle(choice, language())));
    }
    return options;
}

QString SettingsViewController::languageSelection() const
{
    // A missing state counts as an empty stored value, which the presenter maps to its default
    // choice.
    return AppLanguages::rawValue(
        SettingsPresenter::languageSelection(m_state ? m_state->appLanguageRaw() : QString()));
}

QVariantList SettingsViewController::protocolOptions() const
{
    QVariantList options;
    for (const ProtocolMode mode : ProtocolModes::allCases) {
        options.append(option(ProtocolModes::rawValue(mode), ProtocolModes::label(mode, language()),
                              ProtocolModes::subtitle(mode, language())));
    }
    return options;
}

QString SettingsViewController::protocolSelection() const
{
    return ProtocolModes::rawValue(
        SettingsPresenter::protocolSelection(m_state ? m_state->protocolModeRaw() : QString()));
}

QVariantList SettingsViewController::planRows() const
{
    std::optional<SubscriptionFacts> subscription;
    // Facts are built only when a subscription exists; otherwise the presenter returns its loading
    // row.
    if (m_state && m_state->subscription()) {
        subscription = SubscriptionFacts::of(*m_state->subscription());
    }
    return toVariantList(SettingsPresenter::planRows(subscription, language()));
}

QString SettingsViewController::signedInEmail() const
{
    return m_state && m_state->userEmail() ? SettingsPresenter::signedInEmail(*m_state->userEmail())
                                           : QString();
}

QString SettingsViewController::deviceName() const
{
    return SettingsPresenter::deviceName(SystemInfo::current().hostName(), language());
}

QString SettingsViewController::languageSectionSubtitle() const
{
    return SettingsPresenter::languageSectionSubtitle(language());
}

QString SettingsViewController::launchAtLoginSubtitle() const
{
    // The refused flag swaps in the alternative subtitle, and the launchAtLoginPathRefusedChanged
    // connection prompts the re-read.
    return m_state && m_state->launchAtLoginPathRefused()
               ? SettingsPresenter::launchAtLoginRefusedSubtitle(language())
               : SettingsPresenter::launchAtLoginSubtitle(language());
}

QString SettingsViewController::clearSavedLoginSubtitle() const
{
    return SettingsPresenter::clearSavedLoginSubtitle(language());
}

QString SettingsViewController::resetRowTitle() const
{
    return SettingsPresenter::resetRowTitle(m_account.resetConfirm(), language());
}

QString SettingsViewController::logoutRowTitle() const
{
    return SettingsPresenter::logoutRowTitle(m_account.logoutConfirm(), language());
}

QString SettingsViewController::billingRowTitle() const
{
    return SettingsPresenter::billingRowTitle(m_billing.isOpeningBilling(), language());
}

QString SettingsViewController::billingRowIcon() const
{
    return SettingsPresenter::billingRowIcon(m_billing.isOpeningBilling());
}

void SettingsViewController::chooseLanguage(const QString &raw)
{
    if (m_state) {
        m_state->setAppLanguageRaw(raw);
        // The revision rises only after the raw value is stored, so anything that reacts to the
        // revision already reads the new language.
        m_state->setLanguageRevision(m_state->languageRevision() + 1);
    }
}

void SettingsViewController::chooseProtocol(const QString &raw)
{
    if (m_state) {
        m_state->setProtocolModeRaw(raw);
    }
}
