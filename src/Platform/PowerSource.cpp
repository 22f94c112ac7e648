/*
 * Passes logind's PrepareForSleep bus signal on to registered observers. The receiver's slot calls
 * Private::dispatch with willSleep for true and didWake for false. dispatch then calls each
 * observer registered for that event, in token order. The subscription is made once in the
 * constructor, only on a connected bus, and removed in the destructor only if it was made.
 */
#include "Platform/PowerSource.h"

#include "Core/Concurrency/PostToMain.h"

#include <QObject>

#include <map>

namespace {

const QString login1Service = QStringLiteral("org.freedesktop.login1");
const QString login1Path = QStringLiteral("/org/freedesktop/login1");
const QString login1Manager = QStringLiteral("org.freedesktop.login1.Manager");

} // namespace

// Receives the bus signal; a QObject because Qt D-Bus delivers signals to slots.
class LogindSleepReceiver : public QObject
{
    Q_OBJECT
public:
    std::function<void(bool)> onPrepareForSleep;

public slots:
    void prepareForSleep(bool start)
    {
        if (onPrepareForSleep) {
            onPrepareForSleep(start);
        }
    }
};

struct LogindPowerSource::Private
{
    QDBusConnection bus{QString()};
    LogindSleepReceiver receiver;
    bool listening = false;
    // Tokens start at 1 and only grow, so a removed token is never handed out again.
    Token nextToken = 1;
    std::map<Token, std::pair<Event, std::function<void()>>> observers;

    void dispatch(Event event)
    {
        // Copy first: an observer may remove itself or others.
        std::vector<std::function<void()>> targets;
        for (const auto &[token, entry] : observers) {
            if (entry.first == event) {
                targets.push_back(entry.second);
            }
        }
        // An observer removed by an earlier one during this round is still called, since its
        // function was already copied.
        for (const auto &fn : targets) {
            runGuarded("PowerSource observer", fn);
        }
    }
};

LogindPowerSource::LogindPowerSource(QDBusConnection bus) : d(std::make_unique<Private>())
{
    d->bus = bus;
    // The receiver lives in d and ends with this source, so capturing this cannot outlive it.
    d->receiver.onPrepareForSleep = [this](bool start) {
        d->dispatch(start ? Event::willSleep : Event::didWake);
    };
    if (bus.isConnected()) {
        d->listening =
            bus.connect(login1Service, login1Path, login1Manager, QStringLiteral("PrepareForSleep"),
                        &d->receiver, SLOT(prepareForSleep(bool)));
    }
}

LogindPowerSource::~LogindPowerSource()
{
    if (d->listening) {
        d->bus.disconnect(login1Service, login1Path, login1Manager, QStringLiteral("PrepareForSleep"),
                          &d->receiver, SLOT(prepareForSleep(bool)));
    }
}

PowerSource::Token LogindPowerSource::addObserver(Event event, std::function<void()> fn)
{
    const Token token = d->nextToken++;
    d->observers.emplace(token, std::make_pair(event, std::move(fn)));
    return token;
}

void LogindPowerSource::removeObserver(Token token)
{
    // Removing an unknown or already removed token does nothing.
    d->observers.erase(token);
}

bool LogindPowerSource::isListening() const
{
    return d->listening;
}

std::shared_ptr<PowerSource> PowerSource::shared()
{
    // Never destroyed: its bus connection must not be torn down after the bus machinery at exit.
    static const auto *source = new std::shared_ptr<PowerSource>(std::make_shared<LogindPowerSource>());
    return *source;
}

#include "PowerSource.moc"
