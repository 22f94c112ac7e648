#pragma once

#include "Core/Concurrency/Completion.h"
#include "Core/Concurrency/ErrorBase.h"
#include "Core/Concurrency/PostToMain.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <stop_token>

// QCoro 0.8's forwarding return_value() calls std::move on its argument, so `co_return x;` moves from x
// whenever x is a non-const lvalue. Where x outlives the coroutine (a member, a field reached through a
// pointer or a reference, a global, captured state) and is read again, return a copy instead:
// `co_return ReferralStatus(m_status);`. Locals, temporaries and const values need nothing.

void logUnobservedJobError(const std::exception_ptr &error);

// A cancellable unit of asynchronous work, the counterpart of a structured task:
// - its body starts on the next turn of the main event loop, never inside the caller;
// - cancel() requests a stop through the body's stop_token (cooperative: the body sees it at its
//   next sleepFor, checkCancellation or aborted request);
// - any number of callers may await it; each gets the value or the exception;
// - an exception that nobody ever awaited is logged, never lost silently.
// Copies share one job. A default-constructed Job is empty.
template <typename T = void>
class Job
{
public:
    using Body = std::function<QCoro::Task<T>(std::stop_token)>;

    Job() = default;

    static Job start(Body body)
    {
        Job job;
        job.m_shared = std::make_shared<Shared>();
        auto shared = job.m_shared;
        postToMain([shared, body = std::move(body)]() mutable { run(shared, std::move(body)); });
        return job;
    }

    bool isValid() const { return m_shared != nullptr; }
    void cancel() const
    {
        if (m_shared) {
            m_shared->stop.request_stop();
        }
    }
    bool isCancelled() const { return m_shared && m_shared->stop.stop_requested(); }
    bool isFinished() const { return m_shared && m_shared->completion.isDone(); }
    std::stop_token stopToken() const { return m_shared ? m_shared->stop.get_token() : std::stop_token{}; }

    // Whether two handles name the same job.
    bool operator==(const Job &other) const { return m_shared == other.m_shared; }

    auto operator co_await() const
    {
        m_shared->observed = true;
        return m_shared->completion.operator co_await();
    }

private:
    struct Shared
    {
        std::stop_source stop;
        Completion<T> completion;
        bool observed = false;
        ~Shared()
        {
            if (!observed && completion.isDone()) {
                try {
                    completion.result();
                } catch (const CancellationError &) {
                } catch (...) {
                    logUnobservedJobError(std::current_exception());
                }
            }
        }
    };

    static QCoro::Task<void> run(std::shared_ptr<Shared> shared, Body body)
    {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await body(shared->stop.get_token());
                shared->completion.resolve();
            } else {
                shared->completion.resolve(co_await body(shared->stop.get_token()));
            }
        } catch (...) {
            shared->completion.reject(std::current_exception());
        }
    }

    std::shared_ptr<Shared> m_shared;
};
