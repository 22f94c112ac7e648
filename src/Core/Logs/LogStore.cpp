#include "Core/Logs/LogStore.h"

#include "Core/Utilities/DateFormat.h"
#include "Core/Utilities/OutsideText.h"

#include <QPointer>

#include <algorithm>

LogStore::LogStore(int capacity, Clock &clock, QObject *parent)
    : QObject(parent), m_capacity(std::max(capacity, 0)), m_clock(clock)
{}

LogStore::~LogStore()
{
    if (m_flushTask) {
        m_flushTask->cancel();
    }
}

void LogStore::append(const LogLine &line)
{
    m_pending.append(line);
    // The cap on lines bounds the store only when each line is bounded too.
    if (line.message.size() > maxLineLength) {
        m_pending.last().message = OutsideText::shortened(line.message, maxLineLength);
    }
    if (m_pending.size() >= flushThreshold) {
        flushPending();
        return;
    }
    if (!m_flushTask) {
        QPointer<LogStore> self(this);
        m_flushTask = m_clock.singleShot(flushDelay, [self] {
            if (self) {
                self->flushPending();
            }
        });
    }
}

void LogStore::flushPending()
{
    // A threshold flush forgets a sleeping timer without cancelling it; when it fires it flushes again,
    // usually finding nothing. Forgotten before publishing, so that a line appended by an observer of the
    // change schedules a flush of its own instead of waiting for the next append.
    m_flushTask.reset();
    if (!m_pending.isEmpty()) {
        m_lines.append(m_pending);
        m_pending.clear();
        emit linesChanged();
        if (m_lines.size() > m_capacity) {
            m_lines.remove(0, m_lines.size() - m_capacity);
            emit linesChanged();
        }
    }
}

QString LogStore::exportText(int limit) const
{
    const qsizetype total = m_lines.size() + m_pending.size();
    const qsizetype skip = total - std::clamp<qsizetype>(limit, 0, total);
    QStringList rows;
    rows.reserve(total - skip);
    for (qsizetype i = skip; i < total; ++i) {
        const LogLine &line = i < m_lines.size() ? m_lines[i] : m_pending[i - m_lines.size()];
        rows.append(formatRfc3339Milliseconds(line.timestamp) + QStringLiteral(" [") +
                    LogLine::rawValue(line.level) + QStringLiteral("] [") + LogLine::rawValue(line.source) +
                    QStringLiteral("] ") + line.message);
    }
    return rows.join(QLatin1Char('\n'));
}

void LogStore::clear()
{
    if (m_flushTask) {
        m_flushTask->cancel();
        m_flushTask.reset();
    }
    m_pending.clear();
    m_lines.clear();
    emit linesChanged();
}
