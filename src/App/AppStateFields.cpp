/*
 * The setters of AppState's observable fields and the accessors that turn those fields into the
 * strings, dates and variant maps the views bind to. Each setter stores through assign and emits
 * its change signal only when the stored value really differs. Some fields feed read-only
 * properties derived from them, so their setters emit those signals too. The *Value accessors
 * convert through AppStateValues on every read rather than caching.
 */
#include "App/AppState.h"

#include "App/AppStateValues.h"

namespace {

// Assigns and tells whether that was a change: observers hear only of real changes.
template <typename T>
bool assign(T &field, T value)
{
    // An equal value returns before the move, so nothing is stored and no signal goes out;
    // optionals compare their contents, so nullopt over nullopt counts as no change.
    if (field == value) {
        return false;
    }
    field = std::move(value);
    return true;
}

} // namespace

void AppState::setIsLoggedIn(bool value)
{
    if (assign(m_isLoggedIn, value)) {
        emit isLoggedInChanged();
    }
}

void AppState::setUserEmail(std::optional<QString> value)
{
    if (assign(m_userEmail, std::move(value))) {
        emit userEmailChanged();
    }
}

void AppState::setUserID(std::optional<QString> value)
{
    if (assign(m_userID, std::move(value))) {
        emit userIDChanged();
    }
}

void AppState::setSessionStorageErrorMessage(std::optional<QString> message)
{
    if (assign(m_sessionStorageErrorMessage, std::move(message))) {
        emit sessionStorageErrorMessageChanged();
    }
}

void AppState::dismissStorageWarning()
{
    // Clears the message held by the session as well as the copy held here; only the second step
    // emits sessionStorageErrorMessageChanged.
    m_env->session()->setStorageErrorMessage(std::nullopt);
    setSessionStorageErrorMessage(std::nullopt);
}

void AppState::setLoginErrorMessage(std::optional<QString> value)
{
    if (assign(m_loginErrorMessage, std::move(value))) {
        emit loginErrorMessageChanged();
    }
}

void AppState::setIsAuthenticating(bool value)
{
    if (assign(m_isAuthenticating, value)) {
        emit isAuthenticatingChanged();
    }
}

void AppState::setClientUpgradeRequired(bool value)
{
    if (assign(m_clientUpgradeRequired, value)) {
        emit clientUpgradeRequiredChanged();
    }
}

void AppState::setSubscription(std::optional<SubscriptionStatus> value)
{
    if (assign(m_subscription, std::move(value))) {
        emit subscriptionChanged();
    }
}

void AppState::setServers(QList<ServerSummary> value)
{
    // The selected, recommended and active outbound servers are all looked up in this list, by id
    // or host, so each of them is signalled even when the id it rests on is unchanged.
    if (assign(m_servers, std::move(value))) {
        emit serversChanged();
        emit selectedServerChanged();
        emit recommendedServerChanged();
        emit activeOutboundServerChanged();
    }
}

void AppState::setRecommendedServerID(std::optional<QString> value)
{
    // recommendedServer resolves this id against m_servers, so both the raw id and the resolved
    // record are signalled.
    if (assign(m_recommendedServerID, std::move(value))) {
        emit recommendedServerIDChanged();
        emit recommendedServerChanged();
    }
}

void AppState::setIsRefreshingDashboard(bool value)
{
    if (assign(m_isRefreshingDashboard, value)) {
        emit isRefreshingDashboardChanged();
    }
}

void AppState::setDidAttemptDashboardLoad(bool value)
{
    if (assign(m_didAttemptDashboardLoad, value)) {
        emit didAttemptDashboardLoadChanged();
    }
}

void AppState::setDashboardFeedbackMessage(std::optional<QString> value)
{
    if (assign(m_dashboardFeedbackMessage, std::move(value))) {
        emit dashboardFeedbackMessageChanged();
    }
}

void AppState::setConnectionState(const ConnectionState &state)
{
    // Read before assign overwrites the old state. A change that keeps the same kind emits
    // connectionStateChanged alone, without the label signal.
    const bool kindChanged = m_connectionState.kind() != state.kind();
    if (assign(m_connectionState, state)) {
        emit connectionStateChanged();
        if (kindChanged) {
            emit connectionStateLabelChanged();
        }
    }
}

QString AppState::connectionStateKind() const
{
    // Each kind maps to a string spelled like its enumerator; the empty string after the switch is
    // reached only by a value outside these cases.
    switch (m_connectionState.kind()) {
    case ConnectionState::Kind::connected:
        return QStringLiteral("connected");
    case ConnectionState::Kind::reconnecting:
        return QStringLiteral("reconnecting");
    case ConnectionState::Kind::failed:
        return QStringLiteral("failed");
    case ConnectionState::Kind::loggedOut:
        return QStringLiteral("loggedOut");
    case ConnectionState::Kind::idle:
        return QStringLiteral("idle");
    case ConnectionState::Kind::preparing:
        return QStringLiteral("preparing");
    case ConnectionState::Kind::downloadingConfig:
        return QStringLiteral("downloadingConfig");
    case ConnectionState::Kind::validatingConfig:
        return QStringLiteral("validatingConfig");
    case ConnectionState::Kind::helperRequired:
        return QStringLiteral("helperRequired");
    case ConnectionState::Kind::connecting:
        return QStringLiteral("connecting");
    case ConnectionState::Kind::disconnecting:
        return QStringLiteral("disconnecting");
    case ConnectionState::Kind::disconnected:
        return QStringLiteral("disconnected");
    }
    return {};
}

QString AppState::connectionStateLabel() const
{
    // Built on each read in the current resolved language, which is why language changes also emit
    // connectionStateLabelChanged.
    return m_connectionState.displayLabel(resolvedLanguage());
}

void AppState::setLastConnectedAt(Clock::WallTime value)
{
    // Wrapped in an optional to compare against the optional field; this setter always stores a
    // present time and has no way to clear it.
    if (assign(m_lastConnectedAt, std::optional(value))) {
        emit lastConnectedAtChanged();
    }
}

QDateTime AppState::lastConnectedAtValue() const
{
    // An unset time reads as a null QDateTime.
    return m_lastConnectedAt ? AppStateValues::dateTime(*m_lastConnectedAt) : QDateTime();
}

void AppState::setPendingTerminationConfirmation(bool value)
{
    if (assign(m_pendingTerminationConfirmation, value)) {
        emit pendingTerminationConfirmationChanged();
    }
}

void AppState::setActiveDashboardModal(std::optional<DashboardModal> modal)
{
    if (assign(m_activeDashboardModal, modal)) {
        emit activeDashboardModalChanged();
    }
}

QString AppState::activeDashboardModalText() const
{
    // Empty when no pop-up is open, otherwise the raw value, e.g. "servers" for
    // DashboardModal::servers.
    return m_activeDashboardModal ? DashboardModals::rawValue(*m_activeDashboardModal) : QString();
}

void AppState::setActiveDashboardModalText(const QString &raw)
{
    // Anything but a case's raw value closes the pop-up.
    setActiveDashboardModal(DashboardModals::fromRawValue(raw));
}

void AppState::clearDashboardModal(const QString &modal)
{
    // Closes only when the named pop-up is the open one, so a close for "logs" while "settings" is
    // open leaves "settings" open.
    if (m_activeDashboardModal && DashboardModals::rawValue(*m_activeDashboardModal) == modal) {
        setActiveDashboardModal(std::nullopt);
    }
}

void AppState::setLanguageRevision(int value)
{
    if (assign(m_languageRevision, value)) {
        emit languageRevisionChanged();
        // The system's languages may have changed too; the views read them anew.
        emit languageChanged();
        // The label is rendered in the resolved language, so it is read again along with the
        // language.
        emit connectionStateLabelChanged();
    }
}

QVariant AppState::subscriptionValue() const
{
    // No subscription gives an invalid QVariant, which the views see as undefined.
    return m_subscription ? QVariant(AppStateValues::subscriptionMap(*m_subscription)) : QVariant();
}

QVariantList AppState::serversValue() const
{
    QVariantList list;
    // One map per server, in list order.
    list.reserve(m_servers.size());
    for (const ServerSummary &server : m_servers) {
        list.append(AppStateValues::serverMap(server));
    }
    return list;
}

QVariant AppState::selectedServerValue() const
{
    return AppStateValues::serverValue(selectedServer());
}

QVariant AppState::recommendedServerValue() const
{
    return AppStateValues::serverValue(recommendedServer());
}

QVariant AppState::activeOutboundServerValue() const
{
    return AppStateValues::serverValue(activeOutboundServer());
}
