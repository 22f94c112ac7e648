#pragma once

#include "support/VirtualClock.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <functional>

// Driving code that runs on a virtual clock and on Qt Concurrent's workers.
namespace VirtualTime {

// Runs posted events and waits (for real, briefly) for work on the worker threads to come back.
inline void settle()
{
    int idlePasses = 0;
    for (int i = 0; i < 2000 && idlePasses < 2; ++i) {
        VirtualClock::drain();
        QCoreApplication::processEvents();
        if (QThreadPool::globalInstance()->activeThreadCount() == 0) {
            ++idlePasses;
        } else {
            idlePasses = 0;
            QThread::usleep(200);
        }
    }
}

// Moves the clock forward by d in steps of 10 ms, settling after each.
inline void step(VirtualClock &clock, Clock::Duration d)
{
    using namespace std::chrono_literals;
    settle();
    for (Clock::Duration done{0}; done < d; done += 10ms) {
        clock.advance(std::min<Clock::Duration>(10ms, d - done));
        settle();
    }
}

// Steps until pred holds or limit has passed; true when it held.
inline bool stepUntil(VirtualClock &clock, const std::function<bool()> &pred, Clock::Duration limit)
{
    using namespace std::chrono_literals;
    settle();
    for (Clock::Duration done{0}; !pred(); done += 10ms) {
        if (done >= limit) {
            return false;
        }
        clock.advance(10ms);
        settle();
    }
    return true;
}

} // namespace VirtualTime
