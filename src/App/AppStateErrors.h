#pragma once

#include "App/AppLanguage.h"
#include "Core/API/APIError.h"

#include <QString>

#include <exception>
#include <optional>

// How the application state reads the failures of the services below it.
namespace AppStateErrors {

// The service's error, thrown as it is or wrapped by the configuration pipeline.
std::optional<APIError> serviceError(const std::exception_ptr &error);
// The service answered 401.
bool isUnauthorized(const std::exception_ptr &error);
// The service refuses this version of the client.
bool isUpgradeRequired(const std::exception_ptr &error);
// The text a person is shown: the service's own message for an APIError, else the error's description.
QString userText(const std::exception_ptr &error, AppLanguage language);
// The same on the sign-in screen, where a 401 answers the credentials just typed, not a session.
QString signInText(const std::exception_ptr &error, AppLanguage language);

} // namespace AppStateErrors
