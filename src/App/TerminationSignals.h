#pragma once

#include <QObject>

class QSocketNotifier;

// SIGINT, SIGTERM and SIGHUP delivered on the event loop of the thread that made the object. The handler only
// writes the signal's number into a socket pair; a notifier reads it there, where anything may be done.
// One object at a time holds the handlers; its destruction puts the previous ones back. SIGINT and SIGHUP
// that were ignored when the object was made stay ignored.
class TerminationSignals final : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    TerminationSignals(const TerminationSignals &) = delete;
    TerminationSignals &operator=(const TerminationSignals &) = delete;

    // False when the handlers could not be installed (another object holds them, or no socket pair).
    bool isActive() const { return m_notifier != nullptr; }

signals:
    void received(int signalNumber);

private:
    void drain();

    int m_readEnd = -1;
    QSocketNotifier *m_notifier = nullptr;
};
