#pragma once

#include "App/AppLanguage.h"
#include "Core/Tunnel/ConnectionState.h"
#include "UI/Dashboard/DashboardSnapshot.h"
#include "UI/Dashboard/ServerChoice.h"

#include <QObject>
#include <QString>

#include <optional>

// The balloon's words for the connection state.
QString heroText(const ConnectionState &state, AppLanguage language);

// The server row's label: the pick's name, else "auto · " and the automatic choice's name, else
// "auto · pick the fastest".
QString currentServerLabel(const ServerChoice &servers, AppLanguage language);

// The banner over the column while the dashboard refreshes or has a notice to give.
class FeedbackBanner
{
    Q_GADGET
    Q_PROPERTY(bool visible MEMBER visible)
    Q_PROPERTY(bool isLoading MEMBER isLoading)
    Q_PROPERTY(QString text MEMBER text)

public:
    bool visible = false;
    // The spinner instead of the information symbol.
    bool isLoading = false;
    QString text{};

    bool operator==(const FeedbackBanner &) const = default;
};

FeedbackBanner feedbackBanner(const std::optional<QString> &message, bool isLoading, AppLanguage language);

// The inline guide shown while a connect waits for the tunnel's first approval.
class SystemExtensionGuide
{
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString instruction MEMBER instruction)
    Q_PROPERTY(bool showsOpenSettings MEMBER showsOpenSettings)
    Q_PROPERTY(QString openSettingsLabel MEMBER openSettingsLabel)
    Q_PROPERTY(QString retryLabel MEMBER retryLabel)

public:
    QString title{};
    QString instruction{};
    // Only where a settings pane holds the approval.
    bool showsOpenSettings = false;
    QString openSettingsLabel{};
    QString retryLabel{};

    bool operator==(const SystemExtensionGuide &) const = default;
};

SystemExtensionGuide systemExtensionGuide(AppLanguage language);

// What the main column derives from the snapshot.
class DashboardColumn
{
    Q_GADGET
    Q_PROPERTY(QString heroText MEMBER heroText)
    Q_PROPERTY(QString userEmail MEMBER userEmail)
    Q_PROPERTY(bool hasUserEmail MEMBER hasUserEmail)
    Q_PROPERTY(FeedbackBanner banner MEMBER banner)
    Q_PROPERTY(bool showsSystemExtensionGuide MEMBER showsSystemExtensionGuide)
    Q_PROPERTY(bool connectionIsConnected MEMBER connectionIsConnected)
    Q_PROPERTY(QString currentServerLabel MEMBER currentServerLabel)

public:
    QString heroText{};
    // Lower-cased; empty without one.
    QString userEmail{};
    bool hasUserEmail = false;
    FeedbackBanner banner{};
    bool showsSystemExtensionGuide = false;
    // Feeds the leak badge.
    bool connectionIsConnected = false;
    QString currentServerLabel{};

    bool operator==(const DashboardColumn &) const = default;
};

DashboardColumn dashboardColumn(const DashboardSnapshot &snapshot);
