#pragma once

#include "Platform/PowerSource.h"

#include <map>

// Sleep and wake notifications the test sends by hand, with a count of live registrations.
class FakePowerSource final : public PowerSource
{
public:
    Token addObserver(Event event, std::function<void()> fn) override;
    void removeObserver(Token token) override;

    // Calls every observer of event at once, as the system's notification centre does.
    void post(Event event);
    std::size_t observerCount() const { return m_observers.size(); }
    int addCount() const { return m_addCount; }

private:
    Token m_next = 1;
    int m_addCount = 0;
    std::map<Token, std::pair<Event, std::function<void()>>> m_observers;
};
