#pragma once

#include "Core/Concurrency/PostToMain.h"

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

// A one-shot result that callbacks fill in and any number of coroutines await.
// Awaiters are always resumed on a later turn of the main event loop, never inside resolve() or
// reject(), so that whoever completes it is never re-entered by the code that awaited it.
// Only the first resolve() or reject() counts.
template <typename T = void>
class Completion
{
    using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    struct State
    {
        std::optional<Stored> value;
        std::exception_ptr error;
        std::vector<std::coroutine_handle<>> waiters;
        bool done() const { return value.has_value() || error; }
        T result() const
        {
            if (error) {
                std::rethrow_exception(error);
            }
            if constexpr (!std::is_void_v<T>) {
                return *value;
            }
        }
    };

public:
    Completion() : m_state(std::make_shared<State>()) {}

    bool isDone() const { return m_state->done(); }

    template <typename... Args>
    bool resolve(Args &&...args) const
    {
        if (m_state->done()) {
            return false;
        }
        if constexpr (std::is_void_v<T>) {
            m_state->value.emplace();
        } else {
            m_state->value.emplace(std::forward<Args>(args)...);
        }
        wake();
        return true;
    }

    bool reject(std::exception_ptr error) const
    {
        if (m_state->done()) {
            return false;
        }
        m_state->error = std::move(error);
        wake();
        return true;
    }

    template <typename E>
    bool fail(E error) const
    {
        return reject(std::make_exception_ptr(std::move(error)));
    }

    // The result, or the stored exception rethrown. Valid once isDone().
    T result() const { return m_state->result(); }

    struct Awaiter
    {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->done(); }
        void await_suspend(std::coroutine_handle<> handle) { state->waiters.push_back(handle); }
        T await_resume() const { return state->result(); }
    };

    Awaiter operator co_await() const noexcept { return Awaiter{m_state}; }

private:
    void wake() const
    {
        auto waiters = std::exchange(m_state->waiters, {});
        for (auto handle : waiters) {
            // The state stays alive until the awaiter has read it.
            postToMain([handle, keep = m_state] { handle.resume(); });
        }
    }

    std::shared_ptr<State> m_state;
};
