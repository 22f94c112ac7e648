/*
 * Logs, under the async category, a job's failure that no caller awaited.
 */
#include "Core/Concurrency/Job.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcAsync)

void logUnobservedJobError(const std::exception_ptr &error)
{
    qCWarning(lcAsync) << "a job nobody awaited failed:" << describeException(error);
}
