/*
 * Keeps the dashboard's derived values in step with the application state. The constructor hooks
 * the state's signals. refreshSnapshot then copies the state and, only when that copy differs,
 * rebuilds the column, guide, button look, subscription card, texts, status card and leak badge
 * through publish, so a notice goes out only for a changed value. The status card is also rebuilt
 * on ping and traffic updates, and the leak badge on probe updates. Both read m_snapshot and
 * m_column, which refreshSnapshot must have filled. The sidebar follows its own signals, and an
 * ElapsedTicker owns the live elapsed text.
 */
#include "UI/Dashboard/DashboardController.h"

#include "App/AppState.h"
#include "Core/Network/ServerPing.h"
#include "UI/Dashboard/DashboardSnapshotSource.h"
#include "UI/Shared/ViewServices.h"

#include <QMetaEnum>

namespace {

// Stores `value` and sends `changed` only when it differs from what was there.
template <typename T>
void publish(DashboardController *owner, T &field, T value, void (DashboardController::*changed)())
{
    // Equal values return early, so a poll that yields the same card sends no notice and no
    // binding is re-evaluated.
    if (field == value) {
        return;
    }
    field = std::move(value);
    emit(owner->*changed)();
}

template <typename Enum>
QString keyOf(Enum value)
{
    // The enumerator's name as the meta-object system knows it; a value with no enumerator yields
    // an empty string.
    return QString::fromLatin1(QMetaEnum::fromType<Enum>().valueToKey(int(value)));
}

} // namespace

DashboardController::DashboardController(QObject *parent)
    : DashboardController(ViewServices::appState(), parent)
{}

DashboardController::DashboardController(AppState *state, QObject *parent)
    : QObject(parent), m_state(state), m_since(ViewServices::clockOf(state))
{
    // Hooked before the null check, so the ticker's changes are forwarded even without a state.
    connect(&m_since, &ElapsedTicker::valueChanged, this, &DashboardController::sinceValueChanged);
    // Without a state, nothing is hooked and every value keeps its default. The refresh methods
    // dereference m_state, so none of them may run in that case.
    if (!m_state) {
        return;
    }
    watchState();
    m_snapshot = dashboardSnapshot(*m_state);
    // Publishes every derived value from the first snapshot.
    m_snapshot.didAttemptDashboardLoad = !m_snapshot.didAttemptDashboardLoad;
    // Because of the flipped field, the fresh snapshot differs from m_snapshot and refreshSnapshot
    // passes its early return. publish still compares each derived value with its default, so only
    // values that differ from those defaults send a notice.
    refreshSnapshot();
    // refreshSnapshot does not reach the sidebar, so it needs its own first pass.
    refreshSidebar();
}

void DashboardController::watchState()
{
    AppState *state = m_state;
    // Any of these may change the snapshot. When several fire in one turn, each one rebuilds the
    // snapshot, but the equality check stops every rebuild that finds nothing new.
    for (auto signal :
         {&AppState::connectionStateChanged, &AppState::lastConnectedAtChanged,
          &AppState::selectedServerChanged, &AppState::recommendedServerChanged,
          &AppState::activeOutboundServerChanged, &AppState::subscriptionChanged, &AppState::languageChanged,
          &AppState::userEmailChanged, &AppState::dashboardFeedbackMessageChanged,
          &AppState::isRefreshingDashboardChanged, &AppState::didAttemptDashboardLoadChanged,
          &AppState::serversChanged, &AppState::preferredServerIDChanged}) {
        connect(state, signal, this, &DashboardController::refreshSnapshot);
    }
    // The sidebar reads the state directly rather than the snapshot, so these signals reach it
    // separately.
    for (auto signal :
         {&AppState::serversChanged, &AppState::isRefreshingDashboardChanged, &AppState::languageChanged}) {
        connect(state, signal, this, &DashboardController::refreshSidebar);
    }
    connect(&state->ping(), &PingService::samplesChanged, this, &DashboardController::refreshStatusCard);
    // Every update of the traffic figures ends with this notice, once all of them hold their new values:
    // one look per poll instead of one per figure.
    connect(&state->traffic(), &TrafficStatsService::isFreshChanged, this,
            &DashboardController::refreshStatusCard);
    connect(&state->connection().leakProbe(), &LeakProbeService::statusChanged, this,
            &DashboardController::refreshLeakBadge);
}

void DashboardController::refreshSnapshot()
{
    DashboardSnapshot snapshot = dashboardSnapshot(*m_state);
    // Returning here also skips the status card and leak badge; their own services' signals keep
    // them current between snapshot changes.
    if (snapshot == m_snapshot) {
        return;
    }
    m_snapshot = std::move(snapshot);
    emit snapshotChanged();
    const AppLanguage language = m_snapshot.language;
    publish(this, m_column, dashboardColumn(m_snapshot), &DashboardController::columnChanged);
    publish(this, m_guide, systemExtensionGuide(language), &DashboardController::guideChanged);
    publish(this, m_buttonLook, ConnectionButtonLook::of(m_snapshot.connectionState, language),
            &DashboardController::buttonLookChanged);
    publish(this, m_subscriptionCard,
            ::subscriptionCard(m_snapshot.subscription, language, m_snapshot.didAttemptDashboardLoad, true),
            &DashboardController::subscriptionCardChanged);
    publish(this, m_texts, DashboardTexts::in(language), &DashboardController::textsChanged);
    // The connection state, servers and language feed the status card too, so it is rebuilt after
    // every snapshot change.
    refreshStatusCard();
    // Must come after the column is published, because the badge reads
    // m_column.connectionIsConnected.
    refreshLeakBadge();
}

void DashboardController::refreshStatusCard()
{
    const TrafficStatsService &traffic = m_state->traffic();
    StatusCardInput input{
        .connectionState = m_snapshot.connectionState,
        .lastConnectedAt = m_snapshot.lastConnectedAt,
        .servers = m_snapshot.servers(),
        .language = m_snapshot.language,
        .pingSample = std::nullopt,
        .traffic = {traffic.isFresh(), traffic.rateUplinkBps(), traffic.rateDownlinkBps(),
                    traffic.totalUplinkBytes(), traffic.totalDownlinkBytes()},
        .websiteURL = m_state->websiteURL(),
        .now = m_state->clock().wallNow(),
    };
    // The ping sample stays none unless a server is chosen and a sample is stored under that
    // server's key.
    if (const std::optional<ServerSummary> chosen = input.servers.chosen()) {
        const PingService::Samples &samples = m_state->ping().samples();
        if (const auto found = samples.find(ServerPing::key(*chosen)); found != samples.end()) {
            input.pingSample = found->second;
        }
    }
    StatusCard card = ::statusCard(input);
    // The ticker owns the elapsed value, so the card itself does not change every second.
    card.since.value.clear();
    // follow ignores a start equal to the one it holds, so repeated rebuilds do not restart the
    // timer. A card without the row gets none, which stops the timer and empties the text.
    m_since.follow(card.showsSince ? m_snapshot.lastConnectedAt : std::nullopt);
    publish(this, m_statusCard, std::move(card), &DashboardController::statusCardChanged);
}

void DashboardController::setShown(bool shown)
{
    // The ticker's paused flag is the only stored state for shown, so isShown reads it back from
    // there.
    if (shown != isShown()) {
        m_since.setPaused(!shown);
        emit shownChanged();
    }
}

void DashboardController::refreshLeakBadge()
{
    publish(this, m_leakBadge,
            ::leakBadge(m_state->connection().leakProbe().status(), m_column.connectionIsConnected,
                        m_snapshot.language),
            &DashboardController::leakBadgeChanged);
}

void DashboardController::refreshSidebar()
{
    // resolvedLanguage is the same value the snapshot stores as its language, read here straight
    // from the state.
    publish(this, m_sidebarEntries,
            ::sidebarEntries(m_state->servers().size(), m_state->isRefreshingDashboard(),
                             m_state->resolvedLanguage()),
            &DashboardController::sidebarEntriesChanged);
}

QString DashboardController::statusDetail() const
{
    return keyOf(m_statusCard.detail);
}

QString DashboardController::statusDotTone() const
{
    return keyOf(m_statusCard.dotTone);
}

QString DashboardController::subscriptionForm() const
{
    return keyOf(m_subscriptionCard.form);
}

QVariantList DashboardController::sidebarEntryList() const
{
    QVariantList list;
    // Each entry becomes a map with the keys the sidebar's items read, and the action becomes its
    // enumerator name under "command".
    for (const SidebarEntry &entry : m_sidebarEntries) {
        list.append(QVariantMap{
            {QStringLiteral("title"), entry.title},
            {QStringLiteral("icon"), entry.icon},
            {QStringLiteral("destructive"), entry.isDestructive},
            {QStringLiteral("badge"), entry.badge},
            {QStringLiteral("isDivider"), entry.isDivider},
            {QStringLiteral("command"), keyOf(entry.action)},
        });
    }
    return list;
}
