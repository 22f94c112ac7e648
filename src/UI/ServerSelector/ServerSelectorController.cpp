/*
 * Keeps the server selector's notices, busy flag and footer for the QML view, and works out the
 * footer with the ServerSelector footer functions. A choice writes the preferred id through the
 * injected action and sets the selection notice. A refresh sets the busy flag and a refreshing
 * notice, then a coroutine awaits the action and hands the result to finishRefresh. finishRefresh
 * sets the result notice and asks the clock to clear it later. Every change to a notice, to
 * hasDone or to the language ends in publishFooter, which emits signals only for the footer values
 * that actually changed.
 */
#include "UI/ServerSelector/ServerSelectorController.h"

#include "Core/Concurrency/ErrorBase.h"
#include "UI/ServerSelector/ServerSelectorFooter.h"
#include "UI/ServerSelector/ServerSelectorTexts.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcAsync)

ServerSelectorController::ServerSelectorController(Actions actions, Clock &clock, QObject *parent)
    : QObject(parent), m_actions(std::move(actions)), m_clock(clock)
{
    // Seeds the cached footer from the starting state, with no notices and hasDone false. Because
    // of this, the first publishFooter compares against real values and stays silent for the ones
    // that did not change.
    m_footer = {footerShown(), footerMessage(), footerSymbol()};
}

void ServerSelectorController::setLanguage(AppLanguage language)
{
    if (language == m_language) {
        return;
    }
    m_language = language;
    // Only the fixed texts and the default footer hint follow the new language. A notice that is
    // already set keeps the words it was made with.
    emit languageChanged();
    publishFooter();
}

void ServerSelectorController::setHasDone(bool hasDone)
{
    if (hasDone == m_hasDone) {
        return;
    }
    m_hasDone = hasDone;
    emit hasDoneChanged();
    // hasDone feeds footerShown, so dropping it while no notice is set hides the footer.
    publishFooter();
}

bool ServerSelectorController::footerShown() const
{
    return ServerSelector::footerShown(m_selectionNotice, m_refreshNotice, m_hasDone);
}

QString ServerSelectorController::footerMessage() const
{
    return ServerSelector::footerMessage(m_selectionNotice, m_refreshNotice, m_language);
}

QString ServerSelectorController::footerSymbol() const
{
    return ServerSelector::footerSymbol(m_selectionNotice);
}

QString ServerSelectorController::title() const
{
    return ServerSelectorTexts::title(m_language);
}

QString ServerSelectorController::emptyText() const
{
    return ServerSelectorTexts::emptyList(m_language);
}

QString ServerSelectorController::refreshText() const
{
    return ServerSelectorTexts::refresh(m_language);
}

QString ServerSelectorController::doneText() const
{
    return ServerSelectorTexts::done(m_language);
}

void ServerSelectorController::selectAutomatic()
{
    select(QString());
}

void ServerSelectorController::selectServer(const QString &serverID)
{
    select(serverID);
}

void ServerSelectorController::select(const QString &preferredServerID)
{
    // If the action is missing, the write is skipped but the saved notice is still shown.
    if (m_actions.writePreferredServerID) {
        m_actions.writePreferredServerID(preferredServerID);
    }
    // No method of this class clears the selection notice, and footerMessage prefers it. Once a
    // choice is made, later refresh notices no longer reach the footer message. A second choice in
    // the same language yields equal text, so setSelectionNotice returns early and emits nothing.
    setSelectionNotice(ServerSelectorTexts::selectionSaved(m_language));
}

void ServerSelectorController::refresh()
{
    // Checked and set before anything is awaited, so a second press can never start a second request.
    if (m_isRefreshing) {
        return;
    }
    setRefreshing(true);
    setRefreshNotice(ServerSelectorTexts::refreshing(m_language));
    // The returned task is not kept. The coroutine reaches the controller again only through the
    // QPointer.
    runRefresh(QPointer<ServerSelectorController>(this), m_actions.refreshServers);
}

QCoro::Task<void> ServerSelectorController::runRefresh(QPointer<ServerSelectorController> self,
                                                       std::function<QCoro::Task<bool>()> refreshServers)
{
    // The action is held here, not by the controller, so it outlives a view closed mid-refresh.
    bool succeeded = false;
    try {
        // An empty refreshServers throws std::bad_function_call here. The catch below turns that
        // into an ordinary failure.
        QCoro::Task<bool> request = refreshServers();
        succeeded = co_await std::move(request);
    } catch (...) {
        // Reported like any failed refresh; the busy flag must not stay set.
        qCWarning(lcAsync) << "server refresh ended with an exception:"
                           << describeException(std::current_exception());
    }
    // If the view destroyed the controller meanwhile, the pointer is null and the result is
    // dropped.
    if (self) {
        self->finishRefresh(succeeded);
    }
}

void ServerSelectorController::finishRefresh(bool succeeded)
{
    setRefreshing(false);
    const QString notice = succeeded ? ServerSelectorTexts::refreshSucceeded(m_language)
                                     : ServerSelectorTexts::refreshFailed(m_language);
    setRefreshNotice(notice);
    // For example, after a success the footer shows "servers refreshed." and a timer fires after
    // refreshNoticeLifetime. If a new refresh has started by then, the notice reads "refreshing
    // servers…" and the timer leaves it.
    clearRefreshNoticeLater(notice);
}

void ServerSelectorController::clearRefreshNoticeLater(const QString &ifStill)
{
    const QPointer<ServerSelectorController> self(this);
    m_clock.singleShot(refreshNoticeLifetime, [self, ifStill] {
        // Texts are compared, so a newer notice with other words stays.
        if (self && self->m_refreshNotice == ifStill) {
            self->setRefreshNotice(std::nullopt);
        }
    });
}

void ServerSelectorController::setSelectionNotice(const std::optional<QString> &notice)
{
    // Two nullopt values compare equal, as do equal texts, so repeated calls emit nothing.
    if (notice == m_selectionNotice) {
        return;
    }
    m_selectionNotice = notice;
    emit selectionNoticeChanged();
    publishFooter();
}

void ServerSelectorController::setRefreshNotice(const std::optional<QString> &notice)
{
    if (notice == m_refreshNotice) {
        return;
    }
    m_refreshNotice = notice;
    emit refreshNoticeChanged();
    publishFooter();
}

void ServerSelectorController::setRefreshing(bool refreshing)
{
    if (refreshing == m_isRefreshing) {
        return;
    }
    m_isRefreshing = refreshing;
    // The busy flag is not part of the footer, so publishFooter is not called.
    emit isRefreshingChanged();
}

void ServerSelectorController::publishFooter()
{
    const Footer now{footerShown(), footerMessage(), footerSymbol()};
    // Each field is compared on its own. Example: with no selection notice and hasDone false,
    // starting a refresh changes shown from false to true and the message from the default hint to
    // the refreshing text. The symbol stays "info.circle.fill", so only two signals fire.
    const Footer before = std::exchange(m_footer, now);
    if (now.shown != before.shown) {
        emit footerShownChanged();
    }
    if (now.message != before.message) {
        emit footerMessageChanged();
    }
    if (now.symbol != before.symbol) {
        emit footerSymbolChanged();
    }
}
