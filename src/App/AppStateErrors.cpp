/*
 * Sorts exceptions held as std::exception_ptr for AppState. serviceError pulls out an APIError,
 * whether thrown directly or carried inside a ConfigServiceError of kind apiFailed. The predicates
 * and the sign-in text build on it.
 */
#include "App/AppStateErrors.h"

#include "Core/Config/ConfigServiceError.h"

namespace AppStateErrors {

std::optional<APIError> serviceError(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const APIError &api) {
        return api;
    } catch (const ConfigServiceError &config) {
        if (config.kind() == ConfigServiceError::Kind::apiFailed && config.apiError()) {
            return *config.apiError();
        }
    } catch (...) {
    }
    // Reached for any other exception type and for a config error that carries no API error.
    return std::nullopt;
}

bool isUnauthorized(const std::exception_ptr &error)
{
    const std::optional<APIError> api = serviceError(error);
    return api && api->kind() == APIError::Kind::unauthorized;
}

bool isUpgradeRequired(const std::exception_ptr &error)
{
    const std::optional<APIError> api = serviceError(error);
    return api && api->kind() == APIError::Kind::clientUpgradeRequired;
}

// Unlike serviceError, only a directly thrown APIError gets its localized message; a
// ConfigServiceError goes to describeException.
QString userText(const std::exception_ptr &error, AppLanguage language)
{
    try {
        std::rethrow_exception(error);
    } catch (const APIError &api) {
        return api.userMessage(language);
    } catch (...) {
        return describeException(error);
    }
}

QString signInText(const std::exception_ptr &error, AppLanguage language)
{
    // Goes through serviceError, so a config error wrapping unauthorized also gives the
    // wrong-credentials text.
    if (isUnauthorized(error)) {
        return AppLanguages::text(language, QStringLiteral("wrong email or password."),
                                  QStringLiteral("邮箱或密码错误。"));
    }
    return userText(error, language);
}

} // namespace AppStateErrors
