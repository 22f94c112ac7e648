#pragma once

#include "Core/Logs/LogStore.h"
#include "UI/Desktop/Clipboard.h"
#include "UI/Logs/LogFollower.h"
#include "UI/Logs/LogListModel.h"
#include "UI/Shared/CopyConfirmation.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The logs screen's own state and actions: the rows, following new lines, copy and clear. Made inside the
// view, so it starts afresh each time the screen opens; the log itself belongs to the store.
class LogsController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(LogStore *store READ store WRITE setStore NOTIFY storeChanged)
    // The store's lines as rows (roles time, level, source, message); its count is 0 for an empty log.
    Q_PROPERTY(LogListModel *model READ model CONSTANT)
    // True for 1.5 s after each copy.
    Q_PROPERTY(bool copied READ copied NOTIFY copiedChanged)

public:
    // How many of the newest lines a copy carries.
    static constexpr int copyLimit = 1000;

    // The desktop's clipboard on the real clock.
    explicit LogsController(QObject *parent = nullptr);
    LogsController(Clock &clock, Clipboard &clipboard, QObject *parent = nullptr);

    LogStore *store() const { return m_store; }
    // Follows the store from its current lines on, without scrolling to them.
    void setStore(LogStore *store);
    LogListModel *model() { return &m_model; }
    bool copied() const { return m_copied.isOn(); }

    // The newest lines, queued ones included, on the clipboard in the store's export form.
    Q_INVOKABLE void copy();
    // Empties the application's log.
    Q_INVOKABLE void clear();

signals:
    void storeChanged();
    void copiedChanged();
    // The view brings its last row (the newest line) to its bottom edge, animated (a short ease-out) or at
    // once. Sent on the next turn of the event loop, once the store has finished changing its lines (a
    // flush past the capacity changes them twice), so that the view scrolls over its final rows.
    void scrollToNewest(bool animated);

private:
    void followLines();

    Clock &m_clock;
    Clipboard &m_clipboard;
    QPointer<LogStore> m_store;
    QMetaObject::Connection m_storeConnection;
    LogListModel m_model;
    LogFollower m_follower;
    CopyConfirmation m_copied;
};
