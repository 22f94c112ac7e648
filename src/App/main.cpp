// quorvane-client: the application's entry. Usage: quorvane-client [--demo]
//   --demo  the simulated service and connection, with every file the client writes in a private
//           temporary folder, so that every screen works with no service at hand.

#include "App/AppEnvironment.h"
#include "App/AppState.h"
#include "App/DemoFolder.h"
#include "App/DesktopSaveDialog.h"
#include "App/SingleInstanceGuard.h"
#include "Core/Utilities/FilePaths.h"
#include "UI/InterfaceEngine.h"
#include "UI/SessionEndRouting.h"
#include "UI/Shell/AppDelegate.h"

#include <QApplication>
#include <QNetworkAccessManager>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSystemTrayIcon>

#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    // The tray item and its menu are widgets.
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quorvane"));
    QApplication::setApplicationName(QStringLiteral("QuorvaneClient"));
    QApplication::setDesktopFileName(QStringLiteral("com.quorvane.client"));
    // Closing the window leaves the client running with its tray item.
    QApplication::setQuitOnLastWindowClosed(false);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    // Exports ask where to save through the desktop's dialog.
    DesktopSaveDialog saveDialog;
    SaveDialog::setCurrent(&saveDialog);

    // Before anything reads the data or configuration folders.
    std::unique_ptr<DemoFolder> demoFolder;
    const bool demo = application.arguments().contains(QStringLiteral("--demo"));
    if (demo) {
        demoFolder = DemoFolder::make();
        if (!demoFolder) {
            std::fprintf(stderr, "quorvane-client: no temporary folder for the demo\n");
            return 1;
        }
    }

    SingleInstanceGuard instance(FilePaths::applicationSupport());
    if (instance.claim() != SingleInstanceGuard::Claim::first) {
        return 0;
    }

    AppDelegate delegate({.trayAvailable = QSystemTrayIcon::isSystemTrayAvailable()});
    QuitCoordinator &quit = delegate.quitCoordinator();
    quit.watchApplication(application);
    quit.watchTerminationSignals();
    routeSessionEnd(application, quit);

    // The environment and the state first, so that the engine and its bindings go before them.
    QNetworkAccessManager network;
    AppState::Services services;
    services.network = &network;
    services.quit = [&delegate] { delegate.finishConfirmedQuit(); };
    auto environment = demo ? AppEnvironment::demo(&network) : AppEnvironment::live(&network);
    AppState state(std::move(environment), std::move(services));
    InterfaceEngine::setAppState(&state);

    QQmlApplicationEngine engine;
    InterfaceEngine::prepare(engine);
    engine.load(InterfaceEngine::screenUrl(QStringLiteral("MainWindow.qml")));
    auto *window =
        engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window) {
        std::fprintf(stderr, "quorvane-client: the window could not be made\n");
        return 1;
    }
    delegate.adoptWindow(*window, state);
    QObject::connect(&instance, &SingleInstanceGuard::showRequested, &delegate, &AppDelegate::openMainWindow);
    delegate.openMainWindow();
    const int code = application.exec();
    SaveDialog::setCurrent(nullptr);
    return code;
}
