/*
 * Queues callbacks onto the application object's event loop and runs each one inside a catch-all
 * that logs any exception under the async category instead of letting it escape.
 */
#include "Core/Concurrency/PostToMain.h"

#include "Core/Concurrency/ErrorBase.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMetaObject>

Q_LOGGING_CATEGORY(lcAsync, "async")

void postToMain(std::function<void()> fn)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [fn = std::move(fn)] { runGuarded("posted task", fn); },
        Qt::QueuedConnection);
}

void runGuarded(const char *where, const std::function<void()> &fn) noexcept
{
    try {
        fn();
    } catch (...) {
        qCWarning(lcAsync) << where
                           << "ended with an exception:" << describeException(std::current_exception());
    }
}
