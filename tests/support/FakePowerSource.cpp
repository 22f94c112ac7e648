/*
 * Keeps observers in a map ordered by token. Tokens count up from 1 and are never reused, and the
 * add count keeps counting after removals.
 */
#include "support/FakePowerSource.h"

#include <vector>

PowerSource::Token FakePowerSource::addObserver(Event event, std::function<void()> fn)
{
    ++m_addCount;
    const Token token = m_next++;
    m_observers.emplace(token, std::make_pair(event, std::move(fn)));
    return token;
}

void FakePowerSource::removeObserver(Token token)
{
    m_observers.erase(token);
}

void FakePowerSource::post(Event event)
{
    // Matching observers are copied first, so an observer may add or remove observers during
    // post() without invalidating the loop.
    std::vector<std::function<void()>> targets;
    for (const auto &[token, entry] : m_observers) {
        if (entry.first == event) {
            targets.push_back(entry.second);
        }
    }
    for (const auto &fn : targets) {
        fn();
    }
}
