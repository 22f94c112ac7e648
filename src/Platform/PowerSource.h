#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

// The system's sleep and wake notifications. Observers are called on the main thread.
class PowerSource
{
public:
    enum class Event { willSleep, didWake };
    using Token = std::uint64_t;

    virtual ~PowerSource() = default;
    // Registers fn for event; the token removes it again.
    virtual Token addObserver(Event event, std::function<void()> fn) = 0;
    virtual void removeObserver(Token token) = 0;

    // The process's source (logind on the system bus).
    static std::shared_ptr<PowerSource> shared();
};

// Sleep and wake from logind's PrepareForSleep signal: true before sleeping, false after waking.
// Without the bus there are no events.
class LogindPowerSource final : public PowerSource
{
public:
    explicit LogindPowerSource(QDBusConnection bus = QDBusConnection::systemBus());
    ~LogindPowerSource() override;

    Token addObserver(Event event, std::function<void()> fn) override;
    void removeObserver(Token token) override;

    // Whether the signal subscription is in place.
    bool isListening() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
