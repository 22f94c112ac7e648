#pragma once

#include "Core/Concurrency/ErrorBase.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDeadlineTimer>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

// The outcome of a task run by a test: a value, an exception, or still running.
template <typename T>
struct Outcome
{
    using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    std::optional<Stored> value;
    std::exception_ptr error;
    bool done() const { return value.has_value() || error; }

    template <typename E>
    bool threw() const
    {
        if (!error) {
            return false;
        }
        try {
            std::rethrow_exception(error);
        } catch (const E &) {
            return true;
        } catch (...) {
            return false;
        }
    }

    // The value; rethrows the exception.
    Stored get() const
    {
        if (error) {
            std::rethrow_exception(error);
        }
        return *value;
    }
};

// Starts task and records its outcome into the returned object as soon as it ends.
template <typename T>
std::shared_ptr<Outcome<T>> track(QCoro::Task<T> task)
{
    auto outcome = std::make_shared<Outcome<T>>();
    [](QCoro::Task<T> t, std::shared_ptr<Outcome<T>> out) -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await t;
                out->value.emplace();
            } else {
                out->value.emplace(co_await t);
            }
        } catch (...) {
            out->error = std::current_exception();
        }
    }(std::move(task), outcome);
    return outcome;
}

// Processes events until pred holds or realTimeout passes (for real I/O such as loopback servers).
inline bool waitUntil(const std::function<bool()> &pred,
                      std::chrono::milliseconds realTimeout = std::chrono::seconds(10))
{
    QDeadlineTimer deadline(realTimeout);
    while (!pred()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Runs task to its end on real time and returns its outcome.
template <typename T>
Outcome<T> runTask(QCoro::Task<T> task, std::chrono::milliseconds realTimeout = std::chrono::seconds(10))
{
    auto outcome = track(std::move(task));
    waitUntil([&] { return outcome->done(); }, realTimeout);
    return *outcome;
}
