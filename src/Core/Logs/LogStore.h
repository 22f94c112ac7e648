#pragma once

#include "Core/Concurrency/Clock.h"
#include "Core/Logs/LogLine.h"

#include <QList>
#include <QObject>

#include <optional>

// The in-memory log: the most recent lines, published in batches so that a burst of lines redraws the
// log screen a few times rather than once per line. Main thread only; nothing is written to disk.
class LogStore : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<LogLine> lines READ lines NOTIFY linesChanged)

public:
    static constexpr int defaultCapacity = 1000;
    // Longer messages are cut to this many UTF-16 units, "…" included.
    static constexpr qsizetype maxLineLength = 2000;
    // Pending lines that are published at once without waiting for the delay.
    static constexpr int flushThreshold = 50;
    static constexpr std::chrono::milliseconds flushDelay{120};

    explicit LogStore(int capacity = defaultCapacity, Clock &clock = Clock::system(),
                      QObject *parent = nullptr);
    ~LogStore() override;

    // The published lines, oldest first; at most capacity() after each flush.
    const QList<LogLine> &lines() const { return m_lines; }
    int capacity() const { return m_capacity; }

    // Queues a line, its message cut to maxLineLength; it is published within the delay, or at once when the
    // queue reaches the threshold.
    void append(const LogLine &line);
    // The newest limit lines, queued ones included, one per text line.
    QString exportText(int limit) const;
    void clear();

signals:
    void linesChanged();

private:
    void flushPending();

    QList<LogLine> m_lines;
    const int m_capacity;
    QList<LogLine> m_pending;
    std::optional<TimerHandle> m_flushTask;
    Clock &m_clock;
};
