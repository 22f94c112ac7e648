#pragma once

#include "App/AppLanguage.h"
#include "Core/Concurrency/Clock.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <optional>

// The server selector's own state, made inside the view so that it lives and dies with it: the notice
// after a choice, the refresh with its busy flag and notice, and the footer they decide. Choosing only
// stores the preferred server; the next connect picks it up, so nothing here reconnects.
class ServerSelectorController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by ServerSelectorSource with its services")
    Q_PROPERTY(QString selectionNotice READ selectionNotice NOTIFY selectionNoticeChanged)
    Q_PROPERTY(QString refreshNotice READ refreshNotice NOTIFY refreshNoticeChanged)
    Q_PROPERTY(bool isRefreshing READ isRefreshing NOTIFY isRefreshingChanged)
    Q_PROPERTY(bool hasDone READ hasDone WRITE setHasDone NOTIFY hasDoneChanged)
    Q_PROPERTY(bool footerShown READ footerShown NOTIFY footerShownChanged)
    Q_PROPERTY(QString footerMessage READ footerMessage NOTIFY footerMessageChanged)
    Q_PROPERTY(QString footerSymbol READ footerSymbol NOTIFY footerSymbolChanged)
    Q_PROPERTY(QString title READ title NOTIFY languageChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY languageChanged)
    Q_PROPERTY(QString refreshText READ refreshText NOTIFY languageChanged)
    Q_PROPERTY(QString doneText READ doneText NOTIFY languageChanged)

public:
    struct Actions
    {
        // Stores the setting "preferredServerID": a server's id, or empty text for automatic.
        std::function<void(const QString &)> writePreferredServerID;
        // Refreshes the server list; true when it succeeded.
        std::function<QCoro::Task<bool>()> refreshServers;
    };

    // How long a refresh notice stays unless a different one replaces it.
    static constexpr std::chrono::seconds refreshNoticeLifetime{3};

    ServerSelectorController(Actions actions, Clock &clock, QObject *parent = nullptr);

    // The resolved interface language; texts set from now on use it.
    void setLanguage(AppLanguage language);

    // Empty text while no notice is shown.
    QString selectionNotice() const { return m_selectionNotice.value_or(QString()); }
    QString refreshNotice() const { return m_refreshNotice.value_or(QString()); }
    bool isRefreshing() const { return m_isRefreshing; }
    // Whether the owner offers a done button; the footer is drawn for it even without a notice.
    bool hasDone() const { return m_hasDone; }
    void setHasDone(bool hasDone);
    bool footerShown() const;
    QString footerMessage() const;
    QString footerSymbol() const;
    QString title() const;
    QString emptyText() const;
    QString refreshText() const;
    QString doneText() const;

    Q_INVOKABLE void selectAutomatic();
    Q_INVOKABLE void selectServer(const QString &serverID);
    // Starts a refresh unless one is under way.
    Q_INVOKABLE void refresh();

signals:
    void selectionNoticeChanged();
    void refreshNoticeChanged();
    void isRefreshingChanged();
    void hasDoneChanged();
    void footerShownChanged();
    void footerMessageChanged();
    void footerSymbolChanged();
    void languageChanged();

private:
    struct Footer
    {
        bool shown = false;
        QString message;
        QString symbol;
    };

    static QCoro::Task<void> runRefresh(QPointer<ServerSelectorController> self,
                                        std::function<QCoro::Task<bool>()> refreshServers);
    void select(const QString &preferredServerID);
    void finishRefresh(bool succeeded);
    void clearRefreshNoticeLater(const QString &ifStill);
    void setSelectionNotice(const std::optional<QString> &notice);
    void setRefreshNotice(const std::optional<QString> &notice);
    void setRefreshing(bool refreshing);
    // Announces whichever footer values differ from the last ones announced.
    void publishFooter();

    Actions m_actions;
    Clock &m_clock;
    AppLanguage m_language = AppLanguage::system;
    std::optional<QString> m_selectionNotice;
    std::optional<QString> m_refreshNotice;
    bool m_isRefreshing = false;
    bool m_hasDone = false;
    Footer m_footer;
};
