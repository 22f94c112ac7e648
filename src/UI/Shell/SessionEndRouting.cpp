/*
 * Lets the quit rule cancel a logout or shutdown by handing it each commit-data request from the
 * session manager.
 */
#include "UI/Shell/SessionEndRouting.h"

#include "App/QuitCoordinator.h"

#include <QGuiApplication>
#include <QSessionManager>

void routeSessionEnd(QGuiApplication &application, QuitCoordinator &coordinator)
{
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &coordinator,
                     [&coordinator](QSessionManager &manager) {
                         // Handed over as a call, so the rule chooses when to ask whether
                         // interaction is allowed.
                         const auto mayInteract = [&manager] { return manager.allowsInteraction(); };
                         if (coordinator.shouldCancelSessionEnd(mayInteract)) {
                             manager.cancel();
                         }
                     });
}
