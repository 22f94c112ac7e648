#include "SceneAppState.h"

#include "App/AppEnvironment.h"
#include "App/AppState.h"
#include "Core/API/MockAPIClient.h"
#include "Core/Security/InMemoryKeychainStore.h"
#include "UI/InterfaceEngine.h"

#include <QTest>

namespace {

constexpr int signInWaitMs = 10000;

} // namespace

SceneAppState::SceneAppState(AppLanguage language) : m_api(std::make_shared<MockAPIClient>())
{
    m_settings.setValue(QStringLiteral("appLanguage"), AppLanguages::rawValue(language));
    auto environment = std::make_unique<AppEnvironment>(std::make_shared<InMemoryKeychainStore>(), nullptr,
                                                        m_api, nullptr, std::nullopt, true, m_settings);
    AppState::Services services;
    services.settings = &m_settings;
    // A picture opens nothing and never quits.
    services.openURL = [](const QUrl &) { return false; };
    services.quit = [] {};
    m_state = std::make_unique<AppState>(std::move(environment), std::move(services));
    InterfaceEngine::setAppState(m_state.get());
}

SceneAppState::~SceneAppState()
{
    const bool ended = QTest::qWaitFor([this] { return !m_state->isAuthenticating(); }, signInWaitMs);
    Q_UNUSED(ended);
    InterfaceEngine::setAppState(nullptr);
}
