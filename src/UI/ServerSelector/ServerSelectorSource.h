#pragma once

#include "UI/ServerSelector/ServerListModel.h"
#include "UI/ServerSelector/ServerSelectorController.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class AppState;

// What the server selector view is made of, fed from the application state: the ranked rows and the
// selector's own state and actions. Made inside the view, so both start afresh each time it opens. The
// rows follow the servers, the prober's samples, the preferred and recommended servers and the language;
// a choice only stores the preferred server and a refresh runs the state's server-list refresh.
class ServerSelectorSource : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ServerListModel *model READ model CONSTANT)
    Q_PROPERTY(ServerSelectorController *controller READ controller CONSTANT)

public:
    // Over the current application state (ViewServices::appState()).
    explicit ServerSelectorSource(QObject *parent = nullptr);
    // Without a state the list stays empty and a refresh fails.
    explicit ServerSelectorSource(AppState *state, QObject *parent = nullptr);

    ServerListModel *model() { return &m_model; }
    ServerSelectorController *controller() { return &m_controller; }

private:
    static ServerSelectorController::Actions actionsFor(QPointer<AppState> state);
    static QCoro::Task<bool> refreshServers(QPointer<AppState> state);
    void follow();
    void followServers();
    void followLanguage();

    QPointer<AppState> m_state;
    ServerListModel m_model;
    ServerSelectorController m_controller;
};
