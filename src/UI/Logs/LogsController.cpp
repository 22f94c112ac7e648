/*
 * Keeps the logs screen's controller in step with one log store. setStore hands the store to the
 * row model and restarts the follower from the store's current lines. Each later change of the
 * lines goes through the follower, which decides whether the view scrolls to the newest row. Copy
 * puts the newest lines on the clipboard and starts the copied confirmation, and clear empties the
 * store.
 */
#include "UI/Logs/LogsController.h"

LogsController::LogsController(QObject *parent)
    : LogsController(Clock::system(), Clipboard::current(), parent)
{}

LogsController::LogsController(Clock &clock, Clipboard &clipboard, QObject *parent)
    : QObject(parent), m_clock(clock), m_clipboard(clipboard), m_copied(clock)
{
    connect(&m_copied, &CopyConfirmation::changed, this, &LogsController::copiedChanged);
}

void LogsController::setStore(LogStore *store)
{
    if (m_store == store) {
        return;
    }
    disconnect(m_storeConnection);
    m_store = store;
    m_model.setStore(store);
    // Seeded with the lines already there, so a newly set store does not count as new lines and
    // causes no scroll.
    m_follower = LogFollower(store ? store->lines() : QList<LogLine>());
    if (store) {
        m_storeConnection = connect(store, &LogStore::linesChanged, this, &LogsController::followLines);
    }
    emit storeChanged();
}

void LogsController::followLines()
{
    if (!m_store) {
        return;
    }
    const LogFollower::Scroll scroll = m_follower.linesChanged(m_store->lines(), m_clock.monotonicNow());
    if (scroll == LogFollower::Scroll::stay) {
        return;
    }
    // Any answer other than stay or animate scrolls at once, without animation.
    const bool animated = scroll == LogFollower::Scroll::animate;
    QMetaObject::invokeMethod(
        this, [this, animated] { emit scrollToNewest(animated); }, Qt::QueuedConnection);
}

void LogsController::copy()
{
    // With no store an empty text still replaces the clipboard's contents, and the confirmation
    // shows either way.
    m_clipboard.setText(m_store ? m_store->exportText(copyLimit) : QString());
    m_copied.confirm();
}

void LogsController::clear()
{
    if (m_store) {
        m_store->clear();
    }
}
