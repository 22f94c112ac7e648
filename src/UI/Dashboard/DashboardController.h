#pragma once

#include "UI/Dashboard/ConnectionButtonLook.h"
#include "UI/Dashboard/DashboardColumn.h"
#include "UI/Dashboard/DashboardSnapshot.h"
#include "UI/Dashboard/DashboardTexts.h"
#include "UI/Dashboard/ElapsedTicker.h"
#include "UI/Dashboard/LeakBadge.h"
#include "UI/Dashboard/SidebarEntries.h"
#include "UI/Dashboard/StatusCard.h"
#include "UI/Dashboard/SubscriptionCard.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class AppState;

// What the dashboard shows, derived from the application state and published value by value, each only
// when it really changed: the pollers publish every second or three, and a column bound to the state
// itself would be re-evaluated whole each time. Made inside the dashboard, so it dies with it.
class DashboardController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(DashboardColumn column READ column NOTIFY columnChanged)
    Q_PROPERTY(SystemExtensionGuide guide READ guide NOTIFY guideChanged)
    Q_PROPERTY(ConnectionButtonLook buttonLook READ buttonLook NOTIFY buttonLookChanged)
    Q_PROPERTY(StatusCard statusCard READ statusCard NOTIFY statusCardChanged)
    // "none", "connectedRows", "error" or "hint"; "green", "red" or "muted4".
    Q_PROPERTY(QString statusDetail READ statusDetail NOTIFY statusCardChanged)
    Q_PROPERTY(QString statusDotTone READ statusDotTone NOTIFY statusCardChanged)
    // The "since" row's elapsed time, ticking once a second while the row shows.
    Q_PROPERTY(QString sinceValue READ sinceValue NOTIFY sinceValueChanged)
    // Whether the dashboard is on screen: while it is not, nothing ticks (the values catch up at once
    // when it shows again).
    Q_PROPERTY(bool shown READ isShown WRITE setShown NOTIFY shownChanged)
    Q_PROPERTY(LeakBadge leakBadge READ leakBadge NOTIFY leakBadgeChanged)
    Q_PROPERTY(SubscriptionCard subscriptionCard READ subscriptionCard NOTIFY subscriptionCardChanged)
    // "contentCard", "failedLoadCard" or "emptyCard".
    Q_PROPERTY(QString subscriptionForm READ subscriptionForm NOTIFY subscriptionCardChanged)
    // The rail's entries in order, in the sidebar's item form; "command" is the action's name
    // ("dashboard", "servers", ..., "signOut"; "none" for the divider).
    Q_PROPERTY(QVariantList sidebarEntries READ sidebarEntryList NOTIFY sidebarEntriesChanged)
    // The fixed texts, in the interface language in force.
    Q_PROPERTY(DashboardTexts texts READ texts NOTIFY textsChanged)

public:
    // Over the application state handed to the interface engine.
    explicit DashboardController(QObject *parent = nullptr);
    explicit DashboardController(AppState *state, QObject *parent = nullptr);

    const DashboardSnapshot &snapshot() const { return m_snapshot; }
    const DashboardColumn &column() const { return m_column; }
    const SystemExtensionGuide &guide() const { return m_guide; }
    const ConnectionButtonLook &buttonLook() const { return m_buttonLook; }
    const StatusCard &statusCard() const { return m_statusCard; }
    QString statusDetail() const;
    QString statusDotTone() const;
    const QString &sinceValue() const { return m_since.value(); }
    bool sinceIsTicking() const { return m_since.isTicking(); }
    bool isShown() const { return !m_since.isPaused(); }
    void setShown(bool shown);
    const LeakBadge &leakBadge() const { return m_leakBadge; }
    const SubscriptionCard &subscriptionCard() const { return m_subscriptionCard; }
    QString subscriptionForm() const;
    const QList<SidebarEntry> &sidebarEntries() const { return m_sidebarEntries; }
    QVariantList sidebarEntryList() const;
    const DashboardTexts &texts() const { return m_texts; }

signals:
    // The twelve values of the main column; sent only when one of them changed.
    void snapshotChanged();
    void columnChanged();
    void guideChanged();
    void buttonLookChanged();
    void statusCardChanged();
    void sinceValueChanged();
    void shownChanged();
    void leakBadgeChanged();
    void subscriptionCardChanged();
    void sidebarEntriesChanged();
    void textsChanged();

private:
    void watchState();
    void refreshSnapshot();
    void refreshStatusCard();
    void refreshLeakBadge();
    void refreshSidebar();

    QPointer<AppState> m_state;
    DashboardSnapshot m_snapshot;
    DashboardColumn m_column;
    SystemExtensionGuide m_guide;
    ConnectionButtonLook m_buttonLook;
    StatusCard m_statusCard;
    LeakBadge m_leakBadge;
    SubscriptionCard m_subscriptionCard;
    QList<SidebarEntry> m_sidebarEntries;
    DashboardTexts m_texts;
    ElapsedTicker m_since;
};
