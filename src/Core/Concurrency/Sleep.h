#pragma once

#include "Core/Concurrency/Clock.h"

#include <QCoro/QCoroTask>

#include <stop_token>

// Throws CancellationError when a stop was requested.
void checkCancellation(const std::stop_token &token);

// Suspends for duration on clock; throws CancellationError at once when a stop is requested
// before or during the sleep.
QCoro::Task<void> sleepFor(Clock &clock, Clock::Duration duration, std::stop_token token);
