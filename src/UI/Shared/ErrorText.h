#pragma once

#include <QString>

#include <exception>

// The platform's description of a failure, as views show it when they have no text of their own for it.
namespace ErrorText {

// A service error gives its English message; every other error its own description.
QString localizedDescription(const std::exception_ptr &error);
// Whether the failure is a cancellation, which a view never shows.
bool isCancellation(const std::exception_ptr &error);

} // namespace ErrorText
