/*
 * Mirrors a LogStore's lines as list rows for QML. At each store change, followStore tries to
 * express the update as rows removed at the front plus rows appended at the back, which keeps the
 * existing rows; when the old and new lines do not line up that way it resets the whole model.
 * countChanged fires only when the row count actually moves.
 */
#include "UI/Logs/LogListModel.h"

#include "UI/Logs/LogLevelColor.h"
#include "UI/Shared/LocalTime.h"

LogListModel::LogListModel(QObject *parent) : QAbstractListModel(parent) {}

void LogListModel::setStore(LogStore *store)
{
    if (m_store == store) {
        return;
    }
    // Old connections go first, so a replaced store no longer updates or clears this model.
    disconnect(m_storeConnection);
    disconnect(m_storeGoneConnection);
    m_store = store;
    if (store) {
        m_storeConnection = connect(store, &LogStore::linesChanged, this, &LogListModel::followStore);
        // A store that goes away takes its rows with it.
        m_storeGoneConnection = connect(store, &QObject::destroyed, this, [this] { replaceAll({}); });
    }
    // Setting a store, or null, always resets the rows to that store's current lines.
    replaceAll(store ? store->lines() : QList<LogLine>());
    emit storeChanged();
}

void LogListModel::followStore()
{
    const QList<LogLine> lines = m_store ? m_store->lines() : QList<LogLine>();
    const int oldCount = int(m_lines.size());
    // An empty new list skips the alignment, which needs a first line, and resets the model to
    // nothing.
    const std::optional<qsizetype> dropped = lines.isEmpty() ? std::nullopt : droppedAtFront(lines);
    if (!dropped) {
        replaceAll(lines);
        return;
    }
    // Old ids A B C D, new ids C D E F: two are dropped, rows 0–1 are removed, then E F are
    // appended as rows 2–3.
    if (*dropped > 0) {
        beginRemoveRows({}, 0, int(*dropped) - 1);
        m_lines.remove(0, *dropped);
        endRemoveRows();
    }
    if (lines.size() > m_lines.size()) {
        beginInsertRows({}, int(m_lines.size()), int(lines.size()) - 1);
        // Assigning the whole list amounts to appending, because droppedAtFront proved the kept
        // rows match the start of lines.
        m_lines = lines;
        endInsertRows();
    }
    if (oldCount != m_lines.size()) {
        emit countChanged();
    }
}

std::optional<qsizetype> LogListModel::droppedAtFront(const QList<LogLine> &lines) const
{
    // With no old rows everything is new, so the caller only inserts.
    if (m_lines.isEmpty()) {
        return 0;
    }
    qsizetype dropped = 0;
    // Finds where the new first line sits among the old lines; if it is absent, dropped reaches
    // the old size.
    while (dropped < m_lines.size() && m_lines[dropped].id != lines.first().id) {
        ++dropped;
    }
    const qsizetype kept = m_lines.size() - dropped;
    // Nothing kept, or more kept than the new list holds, means the update is not a front trim
    // plus append, so the caller resets.
    if (kept == 0 || kept > lines.size()) {
        return std::nullopt;
    }
    // Every kept row must match the new list's start in order; a single mismatch forces a reset.
    for (qsizetype i = 0; i < kept; ++i) {
        if (m_lines[dropped + i].id != lines[i].id) {
            return std::nullopt;
        }
    }
    return dropped;
}

void LogListModel::replaceAll(const QList<LogLine> &lines)
{
    // Checked before assignment, since after it both sizes are equal.
    const bool countChanges = m_lines.size() != lines.size();
    beginResetModel();
    m_lines = lines;
    endResetModel();
    if (countChanges) {
        emit countChanged();
    }
}

int LogListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant LogListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const LogLine &line = m_lines[index.row()];
    switch (role) {
    case timeRole:
        return timeText(line.timestamp);
    case levelRole:
        return LogLine::rawValue(line.level);
    case sourceRole:
        return LogLine::rawValue(line.source);
    case levelColorRole:
        return logLevelColor(line.level);
    case messageRole:
    // DisplayRole gives the message too, so views using the default role still show text.
    case Qt::DisplayRole:
        return line.message;
    default:
        return {};
    }
}

QHash<int, QByteArray> LogListModel::roleNames() const
{
    return {{timeRole, "time"},
            {levelRole, "level"},
            {sourceRole, "source"},
            {messageRole, "message"},
            {levelColorRole, "levelColor"}};
}

// Local time with milliseconds, as in 09:41:07.042.
QString LogListModel::timeText(std::chrono::system_clock::time_point timestamp)
{
    return formatLocalTime(timestamp, QStringLiteral("HH:mm:ss.zzz"));
}
