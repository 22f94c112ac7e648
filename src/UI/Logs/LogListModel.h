#pragma once

#include "Core/Logs/LogStore.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The log store's lines as list rows, oldest first. The store only says that its lines changed; the
// model works out what happened from the lines' identifiers, so that the view keeps its rows and its
// place: rows inserted at the end on a flush, removed at the front when the store trims to its capacity,
// a reset on clear (or on any change that is neither).
class LogListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(LogStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        // "HH:mm:ss.SSS" on the local clock.
        timeRole = Qt::UserRole + 1,
        // The raw texts "debug", "info", "warn", "error".
        levelRole,
        // The raw texts "app", "sing-box", "helper", "system".
        sourceRole,
        messageRole,
        // The level badge's colour.
        levelColorRole,
    };
    Q_ENUM(Role)

    explicit LogListModel(QObject *parent = nullptr);

    LogStore *store() const { return m_store; }
    void setStore(LogStore *store);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // A line's time as the row shows it.
    static QString timeText(std::chrono::system_clock::time_point timestamp);

signals:
    void storeChanged();
    void countChanged();

private:
    void followStore();
    // How many leading rows the store dropped, when the new lines are the old ones less that many at the
    // front plus some at the end; nullopt for any other change.
    std::optional<qsizetype> droppedAtFront(const QList<LogLine> &lines) const;
    void replaceAll(const QList<LogLine> &lines);

    QPointer<LogStore> m_store;
    QMetaObject::Connection m_storeConnection;
    QMetaObject::Connection m_storeGoneConnection;
    QList<LogLine> m_lines;
};
