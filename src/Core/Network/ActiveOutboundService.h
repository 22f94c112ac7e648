#pragma once

#include "Core/Concurrency/Clock.h"
#include "Core/Network/EngineAPIQuery.h"

#include <QObject>
#include <QUrl>

#include <optional>

// Asks the engine which outbound its automatic selector is using, while the tunnel is up.
class ActiveOutboundService : public QObject
{
    Q_OBJECT
    // An empty string in QML when there is no tag.
    Q_PROPERTY(QString currentTag READ currentTagText NOTIFY currentTagChanged)

public:
    // baseURL is the engine API's root without a trailing slash; tests point it at a fake engine.
    ActiveOutboundService(EngineAPI::SecretProvider secretProvider, Clock &clock = Clock::system(),
                          const QString &baseURL = EngineAPI::defaultBase(), QObject *parent = nullptr);
    ~ActiveOutboundService() override;

    const std::optional<QString> &currentTag() const { return m_currentTag; }
    QString currentTagText() const { return m_currentTag.value_or(QString()); }

    // Polls every interval seconds (plus the time a poll takes), the first poll on the next turn.
    // Does nothing while already running. A negative or NaN interval counts as 0.
    void start(double interval);
    void stop();
    // Polls fall on whole intervals counted from phase from the next one on (with the traffic poller on
    // the same phase, every third traffic poll brings this one along: one wake-up for both); nothing:
    // they do not.
    void setPhase(std::optional<Clock::WallTime> phase) { m_poll.setPhase(phase); }

    bool isRunning() const { return m_poll.isRunning(); }
    int pollGeneration() const { return m_poll.generation(); }
    int pollsEnded() const { return m_poll.pollsEnded(); }
    const QUrl &url() const { return m_url; }

signals:
    void currentTagChanged();

private:
    void handle(std::optional<QByteArray> body);
    void setCurrentTag(std::optional<QString> tag);

    std::optional<QString> m_currentTag;
    QUrl m_url;
    // Last, so that the loop ends before anything it reaches goes away.
    EngineAPI::PollLoop m_poll;
};
