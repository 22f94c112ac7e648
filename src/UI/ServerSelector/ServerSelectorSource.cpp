/*
 * Builds the selector's row model and controller over an AppState and keeps the model in step with
 * that state's signals. The controller gets actions that go back to the state through a QPointer:
 * one stores the preferred id, the other runs the state's server refresh with the session
 * generation read at call time. follow wires the signals first and then pushes the current values
 * once, so the view starts filled.
 */
#include "UI/ServerSelector/ServerSelectorSource.h"

#include "App/AppState.h"
#include "Core/Network/ServerPing.h"
#include "UI/Shared/ViewServices.h"

ServerSelectorSource::ServerSelectorSource(QObject *parent)
    : ServerSelectorSource(ViewServices::appState(), parent)
{}

ServerSelectorSource::ServerSelectorSource(AppState *state, QObject *parent)
    : QObject(parent), m_state(state), m_controller(actionsFor(state), ViewServices::clockOf(state))
{
    follow();
}

ServerSelectorController::Actions ServerSelectorSource::actionsFor(QPointer<AppState> state)
{
    ServerSelectorController::Actions actions;
    // Once the state is destroyed, a choice is silently dropped.
    actions.writePreferredServerID = [state](const QString &id) {
        if (state) {
            state->setPreferredServerID(id);
        }
    };
    actions.refreshServers = [state] { return refreshServers(state); };
    return actions;
}

QCoro::Task<bool> ServerSelectorSource::refreshServers(QPointer<AppState> state)
{
    if (!state) {
        co_return false;
    }
    // Read now, not when the view was made: a sign-out in between must make this refresh a no-op.
    const int generation = state->sessionGeneration();
    QCoro::Task<bool> refresh = state->refreshServers(false, generation);
    co_return co_await std::move(refresh);
}

void ServerSelectorSource::follow()
{
    // With no state, nothing is connected and the model keeps its empty defaults.
    if (!m_state) {
        return;
    }
    AppState *state = m_state;
    connect(state, &AppState::serversChanged, this, &ServerSelectorSource::followServers);
    connect(&state->ping(), &PingService::samplesChanged, this, &ServerSelectorSource::followServers);
    // These lambdas read m_state without a check. Qt drops the connections when the state, their
    // sender, is destroyed.
    connect(state, &AppState::preferredServerIDChanged, this,
            [this] { m_model.setPreferredServerID(m_state->preferredServerID()); });
    connect(state, &AppState::recommendedServerIDChanged, this,
            [this] { m_model.setRecommendedServerID(m_state->recommendedServerID()); });
    connect(state, &AppState::languageChanged, this, &ServerSelectorSource::followLanguage);
    // Current values are pushed after connecting, so a change arriving in between still reaches
    // the model.
    followLanguage();
    m_model.setPreferredServerID(state->preferredServerID());
    m_model.setRecommendedServerID(state->recommendedServerID());
    followServers();
}

void ServerSelectorSource::followServers()
{
    const PingService::Samples &samples = m_state->ping().samples();
    QList<ServerWithSample> servers;
    servers.reserve(m_state->servers().size());
    for (const ServerSummary &server : m_state->servers()) {
        // Samples are looked up by ServerPing::key. A server with no sample yet gets nullopt
        // rather than being left out.
        const auto found = samples.find(ServerPing::key(server));
        servers.append({server, found != samples.end() ? std::optional(found->second) : std::nullopt});
    }
    m_model.setServers(std::move(servers));
}

void ServerSelectorSource::followLanguage()
{
    const AppLanguage language = m_state->resolvedLanguage();
    m_model.setLanguage(language);
    m_controller.setLanguage(language);
}
