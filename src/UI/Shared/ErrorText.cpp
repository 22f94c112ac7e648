/*
 * Classifies a stored exception by rethrowing it and letting the catch clauses test its type. A
 * service error yields its English message; any other error yields its general description.
 */
#include "UI/Shared/ErrorText.h"

#include "Core/API/APIError.h"
#include "Core/Concurrency/ErrorBase.h"
#include "Core/Utilities/OutsideText.h"

namespace ErrorText {

QString localizedDescription(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const APIError &e) {
        return e.englishMessage();
    } catch (...) {
        return OutsideText::message(describeException(error));
    }
}

bool isCancellation(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const CancellationError &) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace ErrorText
