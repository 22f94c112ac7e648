#include "App/ClientProgram.h"

#include "App/AppEnvironment.h"
#include "App/AppState.h"
#include "App/Demo/DemoSimulation.h"
#include "App/DemoFolder.h"
#include "App/DesktopSaveDialog.h"
#include "App/SceneGraphChoice.h"
#include "App/SingleInstanceGuard.h"
#include "Core/Utilities/FilePaths.h"
#include "UI/Desktop/TrayHost.h"
#include "UI/Shell/AppDelegate.h"
#include "UI/Shell/InterfaceEngine.h"
#include "UI/Shell/SessionEndRouting.h"

#include <QApplication>
#include <QNetworkAccessManager>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>

#include <cstdio>

// Declared in the order start() makes them, so that they go in the reverse order: the engine and its
// bindings before the state they read, the state before the delegate and the services it was given.
struct ClientProgram::Parts
{
    // Exports ask where to save through the desktop's dialog.
    DesktopSaveDialog saveDialog;
    QNetworkAccessManager network;
    std::unique_ptr<DemoFolder> demoFolder;
    std::unique_ptr<SingleInstanceGuard> instance;
    std::unique_ptr<AppDelegate> delegate;
    // The demo's network: it outlives the state whose services it answers.
    std::unique_ptr<DemoSimulation> demoNetwork;
    std::unique_ptr<AppState> state;
    std::unique_ptr<QQmlApplicationEngine> engine;

    Parts() { SaveDialog::setCurrent(&saveDialog); }
    ~Parts()
    {
        // Made last, from the window and the state: the tray item reads the state.
        if (delegate) {
            delegate->detach();
        }
        engine.reset();
        InterfaceEngine::setAppState(nullptr);
        // What the views and the tray left to go later (replaced menus, unloaded pop-ups): no event loop
        // runs any more to take it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SaveDialog::setCurrent(nullptr);
    }
};

namespace {

ClientProgram::ExitCode fail(const char *message)
{
    std::fprintf(stderr, "quorvane-client: %s\n", message);
    return 1;
}

} // namespace

void ClientProgram::prepare()
{
    QApplication::setOrganizationName(QStringLiteral("Quorvane"));
    QApplication::setApplicationName(QStringLiteral("QuorvaneClient"));
    QApplication::setDesktopFileName(QStringLiteral("com.quorvane.client"));
    // Closing the window leaves the client running with its tray item.
    QApplication::setQuitOnLastWindowClosed(false);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    SceneGraphChoice::apply();
}

std::variant<std::unique_ptr<ClientProgram>, ClientProgram::ExitCode>
ClientProgram::start(QApplication &application, Options options)
{
    auto parts = std::make_unique<Parts>();
    // Before anything reads the data or configuration folders.
    if (options.demo) {
        parts->demoFolder = options.demoFolder ? std::move(options.demoFolder) : DemoFolder::make();
        if (!parts->demoFolder) {
            return fail("no temporary folder for the demo");
        }
    }

    parts->instance = std::make_unique<SingleInstanceGuard>(FilePaths::applicationSupport());
    switch (parts->instance->claim()) {
    case SingleInstanceGuard::Claim::first:
        break;
    case SingleInstanceGuard::Claim::refused:
        return fail(qPrintable(QStringLiteral("cannot make sure no other copy uses this data folder: ") +
                               parts->instance->refusal()));
    case SingleInstanceGuard::Claim::handedOver:
    case SingleInstanceGuard::Claim::unanswered:
        return 0;
    }

    auto trayHost = std::make_shared<StatusNotifierTrayHost>();
    parts->delegate = std::make_unique<AppDelegate>(AppDelegate::Options{.trayHost = trayHost});
    AppDelegate &delegate = *parts->delegate;
    QuitCoordinator &quit = delegate.quitCoordinator();
    quit.watchApplication(application);
    quit.watchTerminationSignals();
    routeSessionEnd(application, quit);

    AppState::Services services;
    services.quit = [&delegate] { delegate.finishConfirmedQuit(); };
    std::unique_ptr<AppEnvironment> environment;
    if (options.demo) {
        parts->demoNetwork = std::make_unique<DemoSimulation>();
        if (!parts->demoNetwork->start()) {
            return fail("no loopback port for the demo's simulated network");
        }
        parts->demoNetwork->provide(services);
        environment = AppEnvironment::demo(&parts->network);
    } else {
        services.leakProbeEndpoints = LeakProbeService::Endpoints::fromInfoDictionary();
        environment = AppEnvironment::live(&parts->network);
    }
    parts->state = std::make_unique<AppState>(std::move(environment), std::move(services));
    if (parts->demoNetwork) {
        parts->demoNetwork->follow(*parts->state);
    }
    InterfaceEngine::setAppState(parts->state.get());

    parts->engine = std::make_unique<QQmlApplicationEngine>();
    InterfaceEngine::prepare(*parts->engine);
    parts->engine->load(InterfaceEngine::screenUrl(QStringLiteral("MainWindow.qml")));
    const QList<QObject *> roots = parts->engine->rootObjects();
    auto *window = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.first());
    if (!window) {
        return fail("the window could not be made");
    }
    delegate.adoptWindow(*window, *parts->state);
    // Qt's tray check blocks on the panel's watcher, which may be slow at login: only once the first frame
    // is out.
    QObject::connect(window, &QQuickWindow::frameSwapped, trayHost.get(),
                     &StatusNotifierTrayHost::allowDesktopAnswer,
                     Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    QObject::connect(parts->instance.get(), &SingleInstanceGuard::showRequested, &delegate,
                     &AppDelegate::openMainWindow);
    delegate.openMainWindow();
    return std::unique_ptr<ClientProgram>(new ClientProgram(std::move(parts)));
}

ClientProgram::ClientProgram(std::unique_ptr<Parts> parts) : m_parts(std::move(parts)) {}

ClientProgram::~ClientProgram() = default;

AppState &ClientProgram::state()
{
    return *m_parts->state;
}
